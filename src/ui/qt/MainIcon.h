#pragma once

#include <QIcon>
#include <QImage>

// The program's icon: a trace over the ruled lines of a log page. Drawn in
// code so every size is crisp and the same drawing can be exported to image
// files.

// The icon drawn for a square of `size` pixels, transparent around it.
QImage DrawMainIcon(int size);

// The sizes the icon is drawn at.
inline constexpr int kMainIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon at every size of kMainIconSizes, for the window and the taskbar.
QIcon MainIcon();
