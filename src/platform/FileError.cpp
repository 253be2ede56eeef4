#include "platform/FileError.h"

namespace platform {

FileError IoError(std::uint32_t code, std::string_view verb, const std::string& path) {
  return FileError(code, "Error " + std::to_string(code) + " " + std::string(verb) + " " + path + ": " +
                             SystemReason(code) + ".");
}

FileError CreateError(std::uint32_t code, const std::string& path) {
  return FileError(code, "Cannot create file \"" + path + "\". " + SystemReason(code));
}

FileError OpenError(std::uint32_t code, const std::string& path) {
  return FileError(code, "Cannot open file \"" + path + "\". " + SystemReason(code));
}

}  // namespace platform
