#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "HandleFacts.h"
#include "platform/FileError.h"
#include "platform/StandardStreams.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WriteAll.h"

namespace platform {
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
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    throw FailureError(FileFailure::Write, ERROR_INVALID_HANDLE, "standard output");
  }
  const win32::WriteAllResult result = win32::WriteAll(handle, bytes);
  if (result.Error != 0) throw FailureError(FileFailure::Write, result.Error, "standard output");
}

// Messages are UTF-8 (file names included); a console shows them as such
// only through the wide call, whatever its code page.
void WriteStandardError(std::string_view text) {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle)) {
    const std::wstring wide = win32::Widen(std::string(text));
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Nowhere to report a failure to: what went, went.
  (void)win32::WriteAll(handle, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool StandardOutputIsTerminal() { return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }
bool StandardErrorIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

FileFacts StandardOutputFacts() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  return win32::FactsOfHandle(handle);
}

void MakeStandardOutputBinary() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace platform
