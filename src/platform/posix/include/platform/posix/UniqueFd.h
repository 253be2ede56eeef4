#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::posix {

// An owned file descriptor, closed on destruction. One owner: moves, never
// copies. False when it holds none (-1, as a failed open returns).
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

  explicit operator bool() const noexcept { return fd_ >= 0; }
  int Get() const noexcept { return fd_; }
  int Release() noexcept { return std::exchange(fd_, -1); }

  // Closes it, if there is one, and forgets any failure.
  void Reset() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  // Closes it; returns 0, or errno when close() failed (a lost write on
  // NFS, a quota). The descriptor is gone either way: close() is never
  // retried, as Linux has freed the number by then.
  int Close() noexcept {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace platform::posix
