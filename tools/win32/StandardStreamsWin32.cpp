#include <windows.h>

#include <string>

#include "StandardStreams.h"
#include "ToolError.h"
#include "platform/win32/WideText.h"
#include "win32/Handles.h"

namespace logconvert {
namespace {

// A console, as opposed to a file, pipe or NUL (which _isatty counts as a
// terminal too).
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != FALSE;
}

}  // namespace

// Straight to the handle, so no C runtime text mode is involved: the bytes
// arrive as they are, CR LF line ends included.
void WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  static const std::string name = "standard output";
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    throw RunError("error writing " + Quoted(name) + ": " + SystemReason(ERROR_INVALID_HANDLE));
  }
  WriteAll(handle, bytes, name);
}

// Messages are UTF-8 (file names included); a console shows them as such
// only through the wide call, whatever its code page.
void WriteStandardError(std::string_view text) {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle)) {
    const std::wstring wide = platform::win32::Widen(std::string(text));
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  DWORD written = 0;
  ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool StandardOutputIsTerminal() { return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }
bool StandardErrorIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

FileFacts StandardOutputFacts() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  return FactsOfHandle(handle);
}

}  // namespace logconvert
