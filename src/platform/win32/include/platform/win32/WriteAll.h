#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::win32 {

struct WriteAllResult {
  std::size_t Written = 0;  // bytes written before a failure: all of them without one
  std::uint32_t Error = 0;  // 0, or the system's code for the write that failed
};

// Writes all of `bytes` to `handle` (opened for synchronous writes), in
// calls of at most 1 GiB, as a DWORD counts no further.
WriteAllResult WriteAll(HANDLE handle, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace platform::win32
