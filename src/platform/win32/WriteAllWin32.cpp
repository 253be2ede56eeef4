/*
 * Writes a buffer through repeated WriteFile calls, each going on from the count written so far;
 * empty input makes no call and reports no error.
 */
#include "platform/win32/WriteAll.h"

namespace platform::win32 {

WriteAllResult WriteAll(HANDLE handle, std::span<const std::uint8_t> bytes) noexcept {
  WriteAllResult result;
  while (result.Written < bytes.size()) {
    const std::size_t left = bytes.size() - result.Written;
    // 2.5 GiB left asks for 1 GiB now.
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + result.Written, chunk, &written, nullptr)) {
      result.Error = ::GetLastError();
      break;
    }
    result.Written += written;
  }
  return result;
}

}  // namespace platform::win32
