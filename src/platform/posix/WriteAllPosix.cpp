/*
 * Repeats write() from the first unsent byte until none is left or a call fails.
 */
#include "platform/posix/WriteAll.h"

#include <unistd.h>

#include <cerrno>

namespace platform::posix {

WriteAllResult WriteAll(int fd, std::span<const std::uint8_t> bytes) noexcept {
  WriteAllResult result;
  while (result.Written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + result.Written, bytes.size() - result.Written);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.Error = static_cast<std::uint32_t>(errno);
      break;
    }
    // After 3 of 10 bytes, the next call offers the other 7.
    result.Written += static_cast<std::size_t>(n);
  }
  return result;
}

}  // namespace platform::posix
