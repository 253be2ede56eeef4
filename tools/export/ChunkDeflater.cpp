#include "export/ChunkDeflater.h"

#include <zlib.h>

#include <new>
#include <stdexcept>

namespace logconvert {

struct ChunkDeflater::Stream {
  z_stream Z{};
};

ChunkDeflater::ChunkDeflater(std::size_t chunkBytes) : stream_(std::make_unique<Stream>()) {
  // Level 1, as the dataset's filter is declared; the default window and
  // memory level.
  if (deflateInit2(&stream_->Z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) throw std::bad_alloc();
  out_.resize(deflateBound(&stream_->Z, static_cast<uLong>(chunkBytes)));
}

ChunkDeflater::~ChunkDeflater() { deflateEnd(&stream_->Z); }

std::span<const std::uint8_t> ChunkDeflater::Deflate(std::span<const std::uint8_t> chunk) {
  z_stream& z = stream_->Z;
  if (deflateReset(&z) != Z_OK) throw std::logic_error("deflateReset failed");
  // zlib takes its input as non-const, and does not write it.
  z.next_in = const_cast<Bytef*>(chunk.data());
  z.avail_in = static_cast<uInt>(chunk.size());
  z.next_out = out_.data();
  z.avail_out = static_cast<uInt>(out_.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::logic_error("deflate overran its bound");
  return std::span<const std::uint8_t>(out_).first(out_.size() - z.avail_out);
}

}  // namespace logconvert
