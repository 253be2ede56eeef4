#pragma once

// Window classes of the viewer, registered once per process, and the link
// from a window to the object that handles its messages.

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

// Registers `windowClass` unless a class of its name already is; false
// when the system refuses it.
bool RegisterOnce(const WNDCLASSEXW& windowClass);

// The object passed as CreateWindowExW's last argument, kept with the
// window from WM_NCCREATE on and let go at WM_NCDESTROY; null before and
// after.
template <typename Handler>
Handler* HandlerOf(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* handler = static_cast<Handler*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
    return handler;
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return handler;
}

}  // namespace viewer::win32
