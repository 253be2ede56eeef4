#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A failed file operation. The message names the full path and the system's
// reason; Code() is the system's error number.
class FileError : public std::runtime_error {
 public:
  FileError(std::uint32_t code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  std::uint32_t Code() const noexcept { return code_; }

 private:
  std::uint32_t code_;
};

// The system's text for an error code (errno on Linux, a system error code
// on Windows), without a final period: "No space left on device".
std::string SystemReason(std::uint32_t code);

// "Error <code> <verb> <path>: <reason>."
FileError IoError(std::uint32_t code, std::string_view verb, const std::string& path);

// "Cannot create file \"<path>\". <reason>"
FileError CreateError(std::uint32_t code, const std::string& path);

// "Cannot open file \"<path>\". <reason>"
FileError OpenError(std::uint32_t code, const std::string& path);

// The system's codes for a full disk, a device's failed write and a file
// system mounted read-only.
std::uint32_t DiskFullCode() noexcept;
std::uint32_t IoErrorCode() noexcept;
std::uint32_t ReadOnlyCode() noexcept;

}  // namespace platform
