/*
 * Writes a whole buffer to a Windows handle in pieces, since WriteFile counts bytes in a 32-bit
 * DWORD.
 */
#include "win32/Handles.h"

#include "ToolError.h"

namespace logconvert {

void WriteAll(HANDLE handle, std::span<const std::uint8_t> bytes, const std::string& name) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // At most 1 GiB a call, so the cast loses no high bits: 2.5 GiB takes at least three calls.
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr)) {
      throw RunError("error writing " + Quoted(name) + ": " + SystemReason(::GetLastError()));
    }
    data += written;
    left -= written;
  }
}

}  // namespace logconvert
