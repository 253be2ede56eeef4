#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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

}  // namespace platform
