#pragma once

#include "ui/win32/SystemHeaders.h"

namespace ui::win32 {

// The main window's layout in pixels at 96 dots per inch.
inline constexpr int kClientWidth = 446;
inline constexpr int kClientHeight = 532;
inline constexpr int kControlPanelWidth = 294;
// The board list's height when closed.
inline constexpr int kComboHeight = 21;

// A length of the layout at `dpi`.
int Scaled(int pixelsAt96, int dpi);

// Places every control of the dialog `dialog` at its rectangle for the
// dialog's client size and `dpi`: the control panel's controls at their
// fixed places along the right edge, the run log filling the rest. The
// resource script holds the same layout in dialog units, which only
// approximate these pixels.
void PlaceControls(HWND dialog, int dpi);

// Sizes the dialog so that its client area is the layout's at `dpi`.
void SizeToLayout(HWND dialog, int dpi);

}  // namespace ui::win32
