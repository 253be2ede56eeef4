#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::posix {

struct WriteAllResult {
  std::size_t Written = 0;  // bytes written before a failure: all of them without one
  std::uint32_t Error = 0;  // 0, or the errno of the write that failed
};

// Writes all of `bytes` to `fd`, however many write calls that takes (a
// pipe or a signal can cut one short); an interrupted call is made again.
WriteAllResult WriteAll(int fd, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace platform::posix
