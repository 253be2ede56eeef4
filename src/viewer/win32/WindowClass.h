#pragma once

// Window classes of the viewer, registered once per process, and the link
// from a window to the object that handles its messages.

#include <exception>

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

// The window procedure of windows whose messages a `Handler` handles: the
// object passed as CreateWindowExW's last argument, kept with the window
// from WM_NCCREATE to WM_NCDESTROY. The handler knows its window as hwnd_
// from the first message on (some come before CreateWindowExW returns)
// and none after the last; its OnMessage answers the rest, and Failed
// hears what one threw: no exception may cross the system's frames back
// to the message loop.
template <typename Handler>
LRESULT CALLBACK HandlerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Handler* handler = nullptr;
  if (message == WM_NCCREATE) {
    handler = static_cast<Handler*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
  } else {
    handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (handler == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCCREATE) handler->hwnd_ = window;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    handler->hwnd_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    return handler->OnMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    handler->Failed(error.what());
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Registers the class `name` of the windows a `Handler` handles, unless a
// class of that name already is; false when the system refuses it.
template <typename Handler>
bool RegisterOnce(HINSTANCE instance, const wchar_t* name, UINT style, LPCWSTR cursor, HBRUSH background) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = &HandlerProc<Handler>;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, cursor);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace viewer::win32
