#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

class MappedFile;

// Reads blocks of an open file past the system's page cache. A few blocks
// read here and there this way leave no cached pages behind them; on Linux
// such pages, met by a later pass through the file in order, cut that
// pass's read-ahead short (measured: the pass at 40% of its speed).
class UncachedReader {
 public:
  // What offsets and sizes must be multiples of.
  static constexpr std::size_t kAlignment = 4096;

  // Opens the file `file` has open, not the one its path names now. Not
  // Available() where the system or the file system does not read past its
  // cache (Windows here; tmpfs).
  explicit UncachedReader(const MappedFile& file) noexcept;
  ~UncachedReader();
  UncachedReader(const UncachedReader&) = delete;
  UncachedReader& operator=(const UncachedReader&) = delete;

  bool Available() const noexcept { return file_ >= 0; }
  // Reads into `into` from `offset` (a multiple of kAlignment); returns how
  // many bytes came: fewer at the file's end, 0 on an error.
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> into) noexcept;

 private:
  struct FreeAligned {
    void operator()(std::uint8_t* bytes) const noexcept;
  };

  std::intptr_t file_ = -1;
  // Reads past the cache land in memory aligned as the system asks.
  std::unique_ptr<std::uint8_t, FreeAligned> buffer_;
  std::size_t bufferSize_ = 0;
};

}  // namespace platform
