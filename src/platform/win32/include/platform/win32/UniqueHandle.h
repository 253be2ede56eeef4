#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace platform::win32 {

// An owned handle, closed on destruction. One owner: moves, never copies.
// False when it holds none: INVALID_HANDLE_VALUE (a failed CreateFileW) or
// null (a failed CreateProcessW, CreateEventW and most others).
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) noexcept : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  explicit operator bool() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const noexcept { return handle_; }
  HANDLE Release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

  // Closes it, if there is one, and forgets any failure.
  void Reset() noexcept {
    if (*this) ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

  // Closes it; returns 0, or the system's error code when CloseHandle
  // failed. The handle is gone either way.
  std::uint32_t Close() noexcept {
    if (!*this) return 0;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) ? 0 : ::GetLastError();
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace platform::win32
