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

FileError FailureError(FileFailure failure, std::uint32_t code, const std::string& path) {
  const std::string quoted = "\"" + path + "\"";
  std::string message;
  switch (failure) {
    case FileFailure::Open: message = "Cannot open file " + quoted + ". " + SystemReason(code); break;
    case FileFailure::Create:
    case FileFailure::NameTaken: message = "Cannot create file " + quoted + ". " + SystemReason(code); break;
    case FileFailure::CreateTemporary:
      message = "Cannot create a temporary file beside " + quoted + ". " + SystemReason(code);
      break;
    case FileFailure::Write: message = IoError(code, "writing", path).what(); break;
    case FileFailure::Replace: message = "Cannot replace file " + quoted + ". " + SystemReason(code); break;
    case FileFailure::Socket: message = "Cannot write to " + quoted + ": it is a socket."; break;
    case FileFailure::Changed: message = quoted + " changed while it was being opened."; break;
    case FileFailure::Other: message = quoted + ": " + SystemReason(code); break;
  }
  return FileError(code, message, failure, path);
}

}  // namespace platform
