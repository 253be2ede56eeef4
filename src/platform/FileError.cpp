/*
 * Builds FileError objects and returns them, leaving the throw to the caller. SystemReason
 * supplies the reason without a final period, so each builder decides how its message ends. Only
 * FailureError also records the failure kind and path; errors from the other builders report
 * FileFailure::Other and an empty Path().
 */
#include "platform/FileError.h"

namespace platform {

FileError IoError(std::uint32_t code, std::string_view verb, const std::string& path) {
  return FileError(code, "Error " + std::to_string(code) + " " + std::string(verb) + " " + path + ": " +
                             SystemReason(code) + ".");
}

FileError CreateError(std::uint32_t code, const std::string& path) {
  return FileError(code, "Cannot create file \"" + path + "\". " + SystemReason(code));
}

FileError LookupError(std::string_view what, const std::string& path, std::uint32_t code) {
  return FileError(code, std::string(what) + " \"" + path + "\": " + SystemReason(code) + ".");
}

FileError NotRegularFileError(std::uint32_t code, const std::string& path) {
  return FileError(code, "\"" + path + "\" is not a regular file.");
}

FileError FailureError(FileFailure failure, std::uint32_t code, const std::string& path) {
  const std::string name = "\"" + path + "\"";
  // Looks the reason up only when called, so cases that don't use it, such as NameTaken, leave
  // `code` out of the text though the error still carries it.
  const auto because = [&] { return ": " + SystemReason(code); };
  std::string message;
  // There is no default: a FileFailure value added without a case here would leave the message
  // empty.
  switch (failure) {
    case FileFailure::Open: message = "cannot open " + name + because(); break;
    case FileFailure::Create: message = "cannot create " + name + because(); break;
    case FileFailure::CreateTemporary: message = "cannot create a temporary file beside " + name + because(); break;
    case FileFailure::Write: message = "error writing " + name + because(); break;
    case FileFailure::Replace: message = "cannot replace " + name + because(); break;
    case FileFailure::NameTaken: message = name + " already exists"; break;
    case FileFailure::Socket: message = "cannot write " + name + ": it is a socket"; break;
    case FileFailure::Changed: message = name + " changed while it was being opened"; break;
    case FileFailure::HeldForWriting:
      message = "cannot open " + name +
                ": it is being written by another program; read it once that program has closed it";
      break;
    case FileFailure::Other: message = name + because(); break;
  }
  return FileError(code, message, failure, path);
}

}  // namespace platform
