#pragma once

// The channels beside the plot: "Channel 0" to "Channel 7", each with a
// check box (shown or not) and a swatch of its trace's colour.

#include <cstdint>

#include "viewer/win32/GdiHandles.h"

namespace viewer::win32 {

class ChannelList {
 public:
  // Makes the list, every channel checked, as child `id` of `parent`
  // (which destroys it); false when the system refuses.
  bool Create(HWND parent, HINSTANCE instance, int id, int dpi);
  HWND Hwnd() const noexcept { return hwnd_; }

  // The swatches at another resolution.
  void SetDpi(int dpi);
  // Bit c: channel c is checked.
  std::uint8_t Checked() const;
  // Whether a WM_NOTIFY from the list is a box checked or cleared by the
  // operator (not the list being filled).
  bool IsCheckChange(const NMHDR& header) const;

 private:
  HWND hwnd_ = nullptr;
  // The list shares it (LVS_SHAREIMAGELISTS): this owner destroys it.
  ImageListHandle swatches_;
  bool filling_ = false;
};

}  // namespace viewer::win32
