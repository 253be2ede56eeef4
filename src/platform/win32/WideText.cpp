/*
 * Converts between UTF-8 and UTF-16 by calling the system twice, first for the length and then for
 * the text, and builds readable UTF-8 error descriptions on top of that.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

namespace platform::win32 {

std::wstring Widen(const std::string& text) {
  // The system call rejects a length of 0, so empty text is answered before it.
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                        nullptr);
  return narrow;
}

std::string Reason(std::uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "Error " + std::to_string(code);
  // Copied by its length now, as the system's buffer is freed next.
  std::wstring reason(text, length);
  ::LocalFree(text);
  // The set holds the full stop too: "Access is denied.\r\n" becomes "Access is denied".
  reason.erase(reason.find_last_not_of(L"\r\n .") + 1);  // npos + 1: all of it
  return Narrow(reason);
}

}  // namespace platform::win32
