#pragma once

// The system's headers for the window's code, included only through here.
// windows.h makes PostMessage a macro for PostMessageW, which would rename
// platform::PostMessage (platform/Window.h) wherever both are seen; the
// window's code calls the system's functions by their W names, so the
// macro goes.
#include <windows.h>
#include <commctrl.h>

#undef PostMessage
