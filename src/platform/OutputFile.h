#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// An output file under construction. A disk file (or a name not yet taken)
// gets the bytes in a temporary file beside it, ".<name>.<random>", which
// takes the name only in Commit(), so the name never holds a partial result.
// Destroying it uncommitted, or an interrupt meanwhile (SIGINT, SIGTERM,
// SIGHUP; Ctrl+C or Ctrl+Break on Windows), removes the temporary file. One
// at a time per process.
//
// An existing output that is not a disk file (a device, a FIFO; NUL on
// Windows) is written in place, as a shell's redirection would: renaming
// over it would put a plain file where the device was. Symbolic links are
// followed: the file they lead to is the one replaced, and the links stay.
//
// Failures throw FileError with Path() the name as given and Failure()
// what failed: Open (an existing device), Socket, Changed (a disk file put
// there while it was opened), CreateTemporary, Create, Write, Replace, and
// NameTaken when Commit() without `replace` finds the name taken.
class OutputFile {
 public:
  // With `replace`, Commit() replaces a disk file at `path`; otherwise it
  // fails if the name is taken by then. Opening a FIFO waits for a reader.
  OutputFile(std::string path, bool replace);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const noexcept;

  void Write(std::span<const std::uint8_t> bytes);

  // A disk file: flushes the data to disk and moves the file to its name.
  // In place: closes it. The temporary file is still removed on destruction
  // after a failure.
  void Commit();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
