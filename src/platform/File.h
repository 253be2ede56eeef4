#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace platform {

struct FileFacts;

// An open file, written sequentially. One owner: moves, never copies.
// The destructor closes best-effort; Close() reports errors.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Creates `name` (relative to the current directory or absolute) only if
  // no file of that name exists, opens it for writing only and holds an
  // exclusive advisory lock on it until closed, so cooperating programs can
  // see it is being written; readers are never blocked. Where the file
  // system has no locks the file is returned unlocked.
  // Returns an empty File when the name is taken; throws FileError otherwise
  // (a lock someone else took first included).
  static File CreateNew(const std::string& name);

  // Opens an existing file for reading. Throws FileError.
  static File OpenRead(const std::string& name);

  bool IsOpen() const noexcept { return handle_ != kNoHandle; }
  explicit operator bool() const noexcept { return IsOpen(); }

  // The full path the file was opened under.
  const std::string& Path() const noexcept { return path_; }

  // Writes all of `bytes` at the current position. Throws FileError, whose
  // message is "Error <code> writing <path>: <reason>."; the file is then
  // cut back to where this write began (best effort), so it never ends in
  // part of a block.
  void Write(std::span<const std::uint8_t> bytes);

  // Reads up to `into.size()` bytes; returns how many, 0 at the end of file.
  // Throws FileError.
  std::size_t Read(std::span<std::uint8_t> into);

  // Returns once every byte written so far, and the size that holds them,
  // is on the disk (fdatasync; FlushFileBuffers on Windows, which on this
  // synchronous handle waits for any write in progress and holds up the
  // next). Throws FileError: "Error <code> syncing <path>: <reason>.".
  void Sync();

  // Starts writing bytes [offset, offset + length) back to the disk without
  // waiting for them (Linux; nothing on Windows, whose lazy writer starts
  // on its own within a second). Failures are left for Sync to report.
  void StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept;

  // Size of the open file in bytes. Throws FileError.
  std::uint64_t Size() const;

  // What the open file is (its kind and identity), whatever its name leads
  // to now. Throws FileError.
  FileFacts Facts() const;

  // Whether the open file has lost its name: deleted, or its folder
  // removed, so what is written to it can no longer be found. Throws
  // FileError.
  bool Deleted() const;

  // Closes the file, throwing FileError if the system reports a failure.
  void Close();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  File(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  std::intptr_t handle_ = kNoHandle;
  std::string path_;
};

// `name` made absolute against the current directory (no normalisation).
std::string FullPath(const std::string& name);

// Makes the entry of the file `path` in its folder durable (fsync of the
// folder on Linux; nothing on Windows, where NTFS journals the entry with
// the file's creation). Throws FileError: "Error <code> syncing <folder>:
// <reason>.".
void SyncFolderOf(const std::string& path);

// The system's code for "a file of that name exists".
std::uint32_t FileExistsCode() noexcept;

// The system's code for "no such file".
std::uint32_t NoSuchFileCode() noexcept;

}  // namespace platform
