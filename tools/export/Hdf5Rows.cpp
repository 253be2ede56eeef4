/*
 * Gathers rows into a buffer of one chunk and writes each chunk to a growable dataset. Append
 * fills the buffer, a full buffer goes out at once, and Finish writes the remainder, sets the
 * final size and closes the dataset, so nothing can be appended after it. Shuffled chunks pass
 * through the library's filters; others are written directly, deflated here if asked.
 */
#include "export/Hdf5Rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "export/Hdf5Failure.h"

namespace logconvert {
namespace {

// Rows are handed over in the file's byte order, which is the host's.
static_assert(std::endian::native == std::endian::little, "the HDF5 export writes little-endian rows as they lie");

bool AllZero(std::span<const std::uint8_t> bytes) {
  // Compares the bytes with themselves shifted by one: if the first is zero and each equals its
  // neighbour, all are zero. For 0, 0, 5 the pairs 0-0 and 0-5 differ at the second.
  return bytes.empty() || (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

}  // namespace

Hdf5Rows::Hdf5Rows(hid_t file, const char* name, const Layout& layout, const std::string& path)
    : layout_(layout), path_(path), chunk_(layout.RowBytes * layout.ChunkRows) {
  // A list has rank 1, so the library ignores the second entry of the arrays below.
  const int rank = layout.Columns == 0 ? 1 : 2;
  const hsize_t empty[2] = {0, layout.Columns};
  const hsize_t unlimited[2] = {H5S_UNLIMITED, layout.Columns};
  const hsize_t chunk[2] = {layout.ChunkRows, layout.Columns};
  const Hdf5Object space(Checked(H5Screate_simple(rank, empty, unlimited), path), H5Sclose);
  const Hdf5Object properties(Checked(H5Pcreate(H5P_DATASET_CREATE), path), H5Pclose);
  Checked(H5Pset_chunk(properties.Get(), rank, chunk), path);
  // No times in the file: the same recording exports to the same bytes.
  Checked(H5Pset_obj_track_times(properties.Get(), false), path);
  // Filters run in the order they are set, so shuffling has to come before deflating.
  if (layout.Shuffle) Checked(H5Pset_shuffle(properties.Get()), path);
  if (layout.Deflate) Checked(H5Pset_deflate(properties.Get(), 1), path);
  if (layout.Deflate && !layout.Shuffle) deflater_.emplace(chunk_.size());
  dataset_ = Hdf5Object(Checked(H5Dcreate2(file, name, layout.FileType, space.Get(), H5P_DEFAULT,
                                           properties.Get(), H5P_DEFAULT),
                                path),
                        H5Dclose);
}

void Hdf5Rows::Append(std::span<const std::uint8_t> rows) {
  while (!rows.empty()) {
    // With a chunk of 4 rows holding 3, appending 6 writes one chunk after 1 row, another after 4
    // more, and keeps 1.
    const std::size_t n = std::min(rows.size(), chunk_.size() - filled_);
    std::memcpy(chunk_.data() + filled_, rows.data(), n);
    filled_ += n;
    rows = rows.subspan(n);
    if (filled_ == chunk_.size()) WriteChunk();
  }
}

void Hdf5Rows::Finish() {
  if (filled_ > 0) WriteChunk();
  // Needed when the last chunks were skipped as zeros, since a skipped chunk does not extend the
  // dataset.
  Extend(written_);
  if (!dataset_.Close()) ThrowHdf5Failure(path_);
}

void Hdf5Rows::WriteChunk() {
  const hsize_t rows = filled_ / layout_.RowBytes;
  const std::span<const std::uint8_t> bytes(chunk_.data(), filled_);
  if (!(layout_.SkipZeroChunks && AllZero(bytes))) {
    // The dataset must cover the chunk before it is written.
    Extend(written_ + rows);
    if (layout_.Shuffle) {
      WriteThroughFilters(rows);
    } else {
      // A stored chunk is always full size, and the tail of the buffer may still hold the previous
      // chunk's rows.
      std::fill(chunk_.begin() + static_cast<std::ptrdiff_t>(filled_), chunk_.end(), std::uint8_t{0});
      WriteStored(chunk_);
    }
  }
  // Advances for a skipped chunk too, so that later chunks land at their own rows.
  written_ += rows;
  filled_ = 0;
}

void Hdf5Rows::WriteThroughFilters(hsize_t rows) {
  const int rank = layout_.Columns == 0 ? 1 : 2;
  const hsize_t start[2] = {written_, 0};
  const hsize_t count[2] = {rows, layout_.Columns};
  const Hdf5Object memory(Checked(H5Screate_simple(rank, count, nullptr), path_), H5Sclose);
  const Hdf5Object file(Checked(H5Dget_space(dataset_.Get()), path_), H5Sclose);
  // Selects just the rows held, so a partial chunk needs no padding here.
  Checked(H5Sselect_hyperslab(file.Get(), H5S_SELECT_SET, start, nullptr, count, nullptr), path_);
  Checked(H5Dwrite(dataset_.Get(), layout_.FileType, memory.Get(), file.Get(), H5P_DEFAULT, chunk_.data()), path_);
}

void Hdf5Rows::WriteStored(std::span<const std::uint8_t> bytes) {
  if (deflater_) bytes = deflater_->Deflate(bytes);
  // Must lie on a chunk boundary, which holds because only the last chunk, from Finish, can be
  // partial.
  const hsize_t offset[2] = {written_, 0};
  // Filter mask 0: every filter of the dataset's pipeline was applied.
  Checked(H5Dwrite_chunk(dataset_.Get(), H5P_DEFAULT, 0, offset, bytes.size(), bytes.data()), path_);
}

void Hdf5Rows::Extend(std::uint64_t rows) {
  if (rows == extent_) return;
  const hsize_t size[2] = {rows, layout_.Columns};
  Checked(H5Dset_extent(dataset_.Get(), size), path_);
  extent_ = rows;
}

}  // namespace logconvert
