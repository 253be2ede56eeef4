#pragma once

// The main window's menu bar and the keys that reach it from anywhere in
// the window, both built from the viewer's command table
// (viewer/common/ViewerCommands.h). The View menu's keys are the plot's own
// (PlotWindow takes them while it has the focus); the menu only tells them.

#include "viewer/common/ViewerCommands.h"
#include "viewer/win32/GdiHandles.h"

namespace viewer::win32 {

// A key pressed, as WM_KEYDOWN's virtual key code, in the viewer's names.
Key KeyOf(WPARAM virtualKey);

// A command's identifier in WM_COMMAND.
constexpr WORD kFirstCommand = 101;
constexpr WORD CommandWord(CommandId id) { return static_cast<WORD>(kFirstCommand + static_cast<WORD>(id)); }
// The command of a WM_COMMAND identifier; null for none of the table's.
const ViewerCommand* CommandOf(WORD word);

// File and View.
MenuHandle MakeMenuBar();
AcceleratorsHandle MakeAccelerators();

}  // namespace viewer::win32
