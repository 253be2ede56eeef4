/*
 * Asks the system for the window's own DPI first, then for the screen's, and settles for a fixed
 * value last.
 */
#include "platform/win32/WindowDpi.h"

namespace platform::win32 {

int WindowDpi(HWND window) {
  // Looked up, not linked: the programs still run on 7 and 8.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // Static, so the lookup runs on the first call alone; null where user32 lacks the function.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace platform::win32
