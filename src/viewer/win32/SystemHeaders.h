#pragma once

// The system's headers for the viewer's Windows face, included only
// through here. The build leaves out the rarer headers (WIN32_LEAN_AND_MEAN):
// the dialogs, dropped files and COM come in by name.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <wincodec.h>

#undef PostMessage
