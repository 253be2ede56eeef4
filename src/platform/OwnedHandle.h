#pragma once

#include <utility>

namespace platform {

// An owned system handle, closed on destruction. One owner: moves, never
// copies. `System` gives the handle's type (Handle), the value that holds
// none (kNone), whether a value holds one (Valid) and how it closes (Close:
// 0, or the system's code when it failed): posix::UniqueFd and
// win32::UniqueHandle.
template <typename System>
class OwnedHandle {
 public:
  using Handle = typename System::Handle;

  OwnedHandle() = default;
  explicit OwnedHandle(Handle handle) noexcept : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }

  explicit operator bool() const noexcept { return System::Valid(handle_); }
  Handle Get() const noexcept { return handle_; }
  Handle Release() noexcept { return std::exchange(handle_, System::kNone); }

  // Closes it, if there is one, and forgets any failure.
  void Reset() noexcept {
    if (*this) System::Close(Release());
  }

  // Closes it; returns 0, or the system's code when closing failed. The
  // handle is gone either way.
  auto Close() noexcept { return *this ? System::Close(Release()) : 0; }

 private:
  Handle handle_ = System::kNone;
};

}  // namespace platform
