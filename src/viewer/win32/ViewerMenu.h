#pragma once

// The main window's menu bar and the keys that reach it from anywhere in
// the window (Ctrl+O, Ctrl+E). The View menu's keys are the plot's own
// (PlotWindow takes them while it has the focus); the menu only tells them.

#include "viewer/win32/GdiHandles.h"

namespace viewer::win32 {

enum ViewerCommand : WORD {
  kOpenCommand = 101,
  kExportCommand,
  kExitCommand,
  kShowAllCommand,
  kZoomInCommand,
  kZoomOutCommand,
  kZoomInVerticallyCommand,
  kZoomOutVerticallyCommand,
  kOverlaidCommand,
};

// File and View.
MenuHandle MakeMenuBar();
AcceleratorsHandle MakeAccelerators();
void CheckOverlaid(HMENU menuBar, bool overlaid);

}  // namespace viewer::win32
