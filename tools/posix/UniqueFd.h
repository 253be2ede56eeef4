/*
 * Gives a POSIX descriptor a single owner, with -1 for none, and writes whole buffers to a
 * descriptor that stays the caller's.
 */
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "FileFacts.h"
#include "ToolError.h"

namespace logconvert {

// An owned file descriptor, closed on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    // Without this test, moving an object onto itself would close the descriptor it should keep.
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const noexcept { return fd_; }
  // The caller must close the descriptor from here on; the destructor finds -1 and leaves it
  // alone.
  int Release() noexcept { return std::exchange(fd_, -1); }
  void Reset() noexcept {
    // The field is already -1 when close runs, so a later Reset cannot close the same number after
    // the system has given it to another file.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// Writes all of `bytes` to `fd`, however many write calls that takes.
// Throws RunError naming `name`.
inline void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RunError("error writing " + Quoted(name) + ": " + SystemReason(static_cast<std::uint32_t>(errno)));
    }
    // A write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at the
    // fifth with 6 left.
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace logconvert
