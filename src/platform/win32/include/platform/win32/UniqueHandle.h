#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/OwnedHandle.h"

namespace platform::win32 {

struct KernelHandles {
  using Handle = HANDLE;
  // INVALID_HANDLE_VALUE is no constant expression.
  static inline const HANDLE kNone = INVALID_HANDLE_VALUE;
  static bool Valid(HANDLE handle) noexcept { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
  static std::uint32_t Close(HANDLE handle) noexcept { return ::CloseHandle(handle) ? 0 : ::GetLastError(); }
};

// An owned handle; false when it holds none: INVALID_HANDLE_VALUE (a failed
// CreateFileW) or null (a failed CreateProcessW, CreateEventW and most
// others).
using UniqueHandle = OwnedHandle<KernelHandles>;

}  // namespace platform::win32
