#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace logconvert {

// Deflates chunks of a fixed size into zlib streams, as the HDF5 deflate
// filter stores them (any reader inflates them), with one compressor kept
// for all of them: a fresh one for each chunk cost its allocation and
// clearing every time. Run-length matching only (zlib's Z_RLE): for a
// chunk of nearly all zeros (the missing cells) it finds what level 1
// finds, at a fraction of its time.
class ChunkDeflater {
 public:
  explicit ChunkDeflater(std::size_t chunkBytes);
  ~ChunkDeflater();
  ChunkDeflater(const ChunkDeflater&) = delete;
  ChunkDeflater& operator=(const ChunkDeflater&) = delete;

  // `chunk` (at most chunkBytes) deflated; valid until the next call.
  std::span<const std::uint8_t> Deflate(std::span<const std::uint8_t> chunk);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::vector<std::uint8_t> out_;
};

}  // namespace logconvert
