#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Env.h"
#include "platform/FileError.h"

namespace platform {

// What the two systems' files (posix/EnvPosix.cpp, win32/EnvWin32.cpp)
// share.

// An open file of the system's: its owned handle and the path it was
// opened under (in full, or as given: as its interface says).
template <class Interface, class Handle>
class OpenFile : public Interface {
 public:
  OpenFile(Handle handle, std::string path) : handle_(std::move(handle)), path_(std::move(path)) {}

  const std::string& Path() const noexcept final { return path_; }

 protected:
  Handle handle_;
  const std::string path_;
};

// What a system's WriteAll tells: the bytes written before a failure (all
// of them without one), and 0 or the system's code for the write that
// failed.
struct WriteAllResult {
  std::size_t Written = 0;
  std::uint32_t Error = 0;
};

// What logconvert's result file does on every system (OutputFile in
// Env.h): how it writes, commits and words a failure. posix/EnvPosix.cpp
// and win32/EnvWin32.cpp derive from it with the system's calls; their
// constructor opens the file in place (SetInPlace) or as a temporary file
// beside the name, and their destructor removes that temporary file unless
// Committed().
class ResultFile : public OutputFile {
 public:
  const std::string& Path() const noexcept final { return path_; }

  void Write(std::span<const std::uint8_t> bytes) final { Check(WriteBytes(bytes)); }
  bool Seekable() const noexcept final { return !inPlace_; }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) final {
    if (inPlace_) throw std::logic_error("a positioned write to a file written in place");
    Check(WriteBytesAt(offset, bytes));
  }

  void Commit() final {
    // In place, no flush: a device or FIFO has no file data of its own to
    // flush, and some refuse the call. Otherwise without it a crash soon
    // after the move can leave an empty file under the final name on some
    // file systems.
    if (!inPlace_) Check(FlushFile());
    Check(CloseFile());
    if (!inPlace_) {
      // Without `replace` the move itself refuses a taken name, so a file
      // that has appeared there since the start is never clobbered.
      const Placement placed = MoveIntoPlace(replace_);
      if (placed.Error != 0) {
        const FileFailure failure = replace_          ? FileFailure::Replace
                                    : placed.NameTaken ? FileFailure::NameTaken
                                                       : FileFailure::Create;
        throw FailureError(failure, placed.Error, path_);
      }
    }
    committed_ = true;
  }

 protected:
  // How moving the temporary file to its name went: 0 or the system's code,
  // and whether that code says the name is taken.
  struct Placement {
    std::uint32_t Error = 0;
    bool NameTaken = false;
  };

  ResultFile(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}

  bool Committed() const noexcept { return committed_; }
  // The file is an existing device or FIFO, written where it is.
  void SetInPlace() noexcept { inPlace_ = true; }

  // Each returns 0 or the system's code for what failed.
  virtual std::uint32_t WriteBytes(std::span<const std::uint8_t> bytes) noexcept = 0;
  // At `offset`, leaving where WriteBytes appends as it was.
  virtual std::uint32_t WriteBytesAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) noexcept = 0;
  virtual std::uint32_t FlushFile() noexcept = 0;
  virtual std::uint32_t CloseFile() noexcept = 0;
  // Gives the closed temporary file the name, over a disk file of that name
  // only with `replace`.
  virtual Placement MoveIntoPlace(bool replace) noexcept = 0;

  const std::string path_;  // as named, for messages
  const bool replace_;

 private:
  void Check(std::uint32_t err) const {
    if (err != 0) throw FailureError(FileFailure::Write, err, path_);
  }

  bool inPlace_ = false;
  bool committed_ = false;
};

}  // namespace platform
