#pragma once

// What the viewer's status bar shows, read back through the bar's own
// messages: the pointer's readout, and the file's state.

#include <string>

#include "platform/win32/WideText.h"
#include "viewer/win32/ViewerWindow.h"

namespace viewer_win32_test {

inline std::string StatusField(const viewer::win32::ViewerWindow& window, int field) {
  const HWND bar = window.StatusHwnd();
  const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(field), 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(field), reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return platform::win32::Narrow(text);
}

inline std::string ReadoutText(const viewer::win32::ViewerWindow& window) { return StatusField(window, 0); }
inline std::string StatusText(const viewer::win32::ViewerWindow& window) { return StatusField(window, 1); }

}  // namespace viewer_win32_test
