/*
 * Registers a ready-made window class unless its name is already known, and counts "already
 * exists" as success.
 */
#include "viewer/win32/WindowClass.h"

namespace viewer::win32 {

bool RegisterOnce(const WNDCLASSEXW& windowClass) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing)) return true;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace viewer::win32
