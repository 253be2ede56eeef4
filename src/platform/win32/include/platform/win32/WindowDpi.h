#pragma once

#include <windows.h>

namespace platform::win32 {

// The resolution of the display `window` is on where the system can tell
// (10 and later), otherwise the system's; 96 when neither says.
int WindowDpi(HWND window);

}  // namespace platform::win32
