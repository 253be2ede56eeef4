/*
 * Resolves a path against the current directory; if the system call fails, returns it unchanged.
 */
#include "platform/PathName.h"

#include <windows.h>

#include <vector>

#include "platform/win32/WideText.h"

namespace platform {

std::string AbsolutePathName(const std::string& path) {
  const std::wstring wide = win32::Widen(path);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  // The sizing call counts the closing null, 5 for C:\a, which ends the text for Narrow.
  std::vector<wchar_t> full(length, L'\0');
  if (::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr) == 0) return path;
  return win32::Narrow(full.data());
}

}  // namespace platform
