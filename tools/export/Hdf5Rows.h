#pragma once

#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "export/ChunkDeflater.h"
#include "export/Hdf5Object.h"

namespace logconvert {

// A dataset whose first axis (scans, or the entries of a list) grows
// without a bound set in advance, written a chunk at a time: rows are
// gathered in a buffer of one chunk and each full chunk goes to the file in
// one write, so the library does no work per row and a block handed over
// need not meet a chunk's edge.
//
// Rows are handed over in the file's form (RowBytes each, little-endian as
// the host's). A chunk that is stored as it is, or deflated only, is
// written whole as the file keeps it (deflated here), past the library's
// chunk cache, type conversion and filters: through those each chunk was
// allocated, cleared and copied again, more than twice the time of its
// bytes. A shuffled chunk goes through the library's filters. The last
// chunk is padded with zeros, which lie past the dataset's extent. Memory:
// one chunk, and one deflated chunk where deflated.
class Hdf5Rows {
 public:
  struct Layout {
    hid_t FileType = H5I_INVALID_HID;
    std::size_t RowBytes = 0;  // one row in the file
    hsize_t Columns = 0;       // 0: a list, one element per row
    hsize_t ChunkRows = 0;
    bool Shuffle = false;  // the cells' bytes grouped by significance first
    bool Deflate = false;  // at level 1: most of the gain, at the least cost
    // A chunk of zeros only is left unwritten: unwritten chunks read as the
    // fill value, 0, and take no room.
    bool SkipZeroChunks = false;
  };

  // Creates `name` in `file`, empty; failures throw as ThrowHdf5Failure,
  // naming `path`.
  Hdf5Rows(hid_t file, const char* name, const Layout& layout, const std::string& path);

  hid_t Dataset() const noexcept { return dataset_.Get(); }
  std::uint64_t Rows() const noexcept { return written_ + filled_ / layout_.RowBytes; }

  // Whole rows, RowBytes each.
  void Append(std::span<const std::uint8_t> rows);
  // The last, partial chunk and the dataset's final size, then closes it.
  void Finish();

 private:
  void WriteChunk();
  void WriteThroughFilters(hsize_t rows);
  void WriteStored(std::span<const std::uint8_t> bytes);
  void Extend(std::uint64_t rows);

  Layout layout_;
  const std::string& path_;
  Hdf5Object dataset_;
  std::vector<std::uint8_t> chunk_;
  std::optional<ChunkDeflater> deflater_;  // only where deflated here
  std::size_t filled_ = 0;     // bytes of chunk_ holding rows
  std::uint64_t written_ = 0;  // rows before chunk_'s
  std::uint64_t extent_ = 0;   // the dataset's rows as the file has them
};

}  // namespace logconvert
