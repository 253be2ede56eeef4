#include <cerrno>
#include <cstring>

#include "platform/FileError.h"

namespace platform {

std::string SystemReason(std::uint32_t code) {
  char text[256];
  // GNU strerror_r may return a static string instead of filling `text`.
  return ::strerror_r(static_cast<int>(code), text, sizeof text);
}

std::uint32_t DiskFullCode() noexcept { return ENOSPC; }
std::uint32_t IoErrorCode() noexcept { return EIO; }
std::uint32_t ReadOnlyCode() noexcept { return EROFS; }

}  // namespace platform
