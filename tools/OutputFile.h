#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace logconvert {

// An owned file descriptor, closed on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const noexcept { return fd_; }
  int Release() noexcept { return std::exchange(fd_, -1); }
  void Reset() noexcept;

 private:
  int fd_ = -1;
};

// Writes all of `bytes` to `fd`, however many write calls that takes.
// Throws RunError naming `name`.
void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name);

// An output file under construction. A regular file (or a name not yet
// taken) gets the bytes in a temporary file beside it, which takes the name
// only in Commit(), so the name never holds a partial result. Destroying it
// uncommitted, or SIGINT, SIGTERM or SIGHUP meanwhile, removes the temporary
// file. One at a time per process.
//
// Symbolic links are followed: the file they lead to is the one replaced,
// and the links stay as they are. An existing output that is not a regular
// file (a device, a FIFO) is written in place, as a shell's redirection
// would: renaming over it would put a plain file where the device was.
class OutputFile {
 public:
  // With `replace`, Commit() replaces a regular file at `path`; otherwise it
  // fails if the name is taken by then. Opening a FIFO waits for a reader.
  // Throws RunError.
  OutputFile(std::string path, bool replace);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const noexcept { return path_; }
  void Write(std::span<const std::uint8_t> bytes) { WriteAll(fd_.Get(), bytes, path_); }

  // A regular file: flushes the data to disk and moves the file to its name.
  // In place: closes it. Throws RunError; the temporary file is still removed
  // on destruction then.
  void Commit();

 private:
  void OpenInPlace();
  void CreateTemporary();
  void PlaceWithoutReplacing();
  void Discard() noexcept;

  std::string path_;    // as named, for messages
  std::string target_;  // path_ with symbolic links followed: where the file goes
  std::string tempPath_;
  bool replace_;
  bool inPlace_ = false;
  bool committed_ = false;
  UniqueFd fd_;
};

}  // namespace logconvert
