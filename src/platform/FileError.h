#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// What a failed operation on a result file was doing, for a program that
// adds its own advice to one (logconvert's --force to a taken name).
enum class FileFailure {
  Other,            // the message says it all
  Open,             // opening something that exists
  Create,           // creating a new file, or giving it its name
  CreateTemporary,  // creating the temporary file beside the named one
  Write,            // writing, flushing or closing after writes
  Replace,          // moving the new file over the one of that name
  NameTaken,        // the name was taken, and was not to be replaced
  Socket,           // the name leads to a socket, which takes no writes
  Changed,          // what the name leads to changed while it was opened
  HeldForWriting,   // opening a file another program has open for writing (Windows' sharing)
};

// A failed file operation. The message names the full path and the system's
// reason; Code() is the system's error number (0 where there is none),
// Failure() what failed and Path() the name as the caller gave it.
class FileError : public std::runtime_error {
 public:
  FileError(std::uint32_t code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  FileError(std::uint32_t code, const std::string& message, FileFailure failure, std::string path)
      : std::runtime_error(message), code_(code), failure_(failure), path_(std::move(path)) {}
  std::uint32_t Code() const noexcept { return code_; }
  FileFailure Failure() const noexcept { return failure_; }
  const std::string& Path() const noexcept { return path_; }

 private:
  std::uint32_t code_;
  FileFailure failure_ = FileFailure::Other;
  std::string path_;
};

// The system's text for an error code (errno on Linux, a system error code
// on Windows), without a final period: "No space left on device".
std::string SystemReason(std::uint32_t code);

// "Error <code> <verb> <path>: <reason>."
FileError IoError(std::uint32_t code, std::string_view verb, const std::string& path);

// "Cannot create file \"<path>\". <reason>"
FileError CreateError(std::uint32_t code, const std::string& path);

// "<what> \"<path>\": <reason>.", as "Cannot open" or "Cannot look up".
FileError LookupError(std::string_view what, const std::string& path, std::uint32_t code);

// "\"<path>\" is not a regular file."
FileError NotRegularFileError(std::uint32_t code, const std::string& path);

// `failure` of `path` (as the caller named it), with the system's `code`
// (0 for Socket and Changed, which have none), worded as logconvert tells
// it: "cannot open \"<path>\": <reason>", "error writing \"<path>\": <reason>",
// "\"<path>\" already exists", "cannot open \"<path>\": it is being written
// by another program; ...", ... without a final period.
FileError FailureError(FileFailure failure, std::uint32_t code, const std::string& path);

}  // namespace platform
