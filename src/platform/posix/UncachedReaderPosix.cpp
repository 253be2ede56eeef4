/*
 * Reads a file past the page cache. The constructor reopens it for direct I/O; Read fills an
 * aligned buffer and copies out the bytes asked for. Calls share that buffer, so two on one reader
 * must not overlap.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/MappedFile.h"
#include "platform/UncachedReader.h"

namespace platform {

void UncachedReader::FreeAligned::operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }

UncachedReader::UncachedReader(const MappedFile& file) noexcept {
  if (file.file_ < 0) return;
  // A new open of the same file: O_DIRECT belongs to an open file, and the
  // mapped file's own reads go on through the cache.
  const std::string same = "/proc/self/fd/" + std::to_string(file.file_);
  const int fd = ::open(same.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  if (fd >= 0) file_ = fd;
}

UncachedReader::~UncachedReader() {
  if (file_ >= 0) ::close(static_cast<int>(file_));
}

std::size_t UncachedReader::Read(std::uint64_t offset, std::span<std::uint8_t> into) noexcept {
  if (file_ < 0 || offset % kAlignment != 0) return 0;
  // Direct I/O wants whole blocks, so the size is rounded up: with an alignment of 4096, 5000
  // bytes become 8192.
  const std::size_t size = (into.size() + kAlignment - 1) / kAlignment * kAlignment;
  if (bufferSize_ < size) {
    buffer_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, size)));
    // Zero after a failed allocation, so the next call tries again.
    bufferSize_ = buffer_ ? size : 0;
    if (!buffer_) return 0;
  }
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(static_cast<int>(file_), buffer_.get() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The rounded-up read may have brought more than `into` holds.
  got = std::min(got, into.size());
  std::memcpy(into.data(), buffer_.get(), got);
  return got;
}

}  // namespace platform
