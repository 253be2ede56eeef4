#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/FileFacts.h"

namespace platform {

// A file being appended to, as the log writer uses it. One owner; Append,
// StartWriteback and Close belong to the owner's thread, Sync may run on
// another thread beside them (the writer's sync thread).
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // The full path the file was created under.
  virtual const std::string& Path() const noexcept = 0;

  // Appends all of `bytes`. Throws FileError ("Error <code> writing <path>:
  // <reason>."); the file is then cut back to where this append began, so
  // it never ends in part of a block.
  virtual void Append(std::span<const std::uint8_t> bytes) = 0;

  // Asks the system to start writing bytes [offset, offset + length) to the
  // disk now and returns without waiting for them, so that a later Sync has
  // little left to do. A hint: failures are left to Sync to report.
  virtual void StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept = 0;

  // Returns once every byte appended before the call, and the file size
  // that holds them, is on the disk. Throws FileError ("Error <code>
  // syncing <path>: <reason>."): what was appended may then be lost.
  virtual void Sync() = 0;

  // Whether the file has lost its name (deleted, or its folder removed):
  // what it holds can no longer be found. Throws FileError.
  virtual bool Deleted() const = 0;

  // Closes the file; throws FileError when the system reports a failure.
  virtual void Close() = 0;
};

// A file read from its start, as logconvert reads its input. One owner.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual const std::string& Path() const noexcept = 0;
  // Reads up to `into.size()` bytes; returns how many, 0 at the end of the
  // file. Throws FileError.
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
  // The file's size now. Throws FileError.
  virtual std::uint64_t Size() const = 0;
  // What the open file is (its kind and identity), whatever its path leads
  // to now, so that a reader can tell another file put in its place. A
  // wrapper that does not pass it on gives what its path leads to now.
  // Throws FileError.
  virtual FileFacts Facts() const { return FactsOf(Path()); }
};

// A result file that takes its name only once it is complete (OutputFile).
// One owner; destroyed uncommitted, it leaves nothing behind.
class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  virtual const std::string& Path() const noexcept = 0;
  // Throws FileError.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Makes the file durable and gives it its name. Throws FileError.
  virtual void Commit() = 0;
};

// The files a program creates and reads, behind one interface so that tests can put a
// file system under the writer that fails a write, refuses a sync or cuts
// the power (tests/support).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates `name` only if no file of that name exists, for appending, and
  // holds the file locked against other writers until closed (as
  // File::CreateNew). Returns null when the name is taken; throws FileError
  // otherwise.
  virtual std::unique_ptr<WritableFile> CreateNew(const std::string& name) = 0;

  // Makes the entry of the file `path` in its folder durable, so that the
  // file's name survives a power cut as well as its data. Throws FileError.
  virtual void SyncFolderOf(const std::string& path) = 0;

  // Opens an existing file for reading (as File::OpenRead). Throws FileError.
  virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& name) = 0;

  // Starts a result file at `path` (as OutputFile). Throws FileError.
  virtual std::unique_ptr<OutputTarget> CreateOutput(const std::string& path, bool replace) = 0;
};

// The operating system's own file system.
FileSystem& SystemFileSystem();

// The file system every file is created on and read from: the system's,
// unless a test has put another under it.
FileSystem& FileSystemInUse();

// Puts `fileSystem` under every file created from now on (null: the
// system's again) and returns the one used before. The caller keeps
// `fileSystem` alive while it is in use. Call while no run is being set up.
FileSystem* UseFileSystem(FileSystem* fileSystem) noexcept;

}  // namespace platform
