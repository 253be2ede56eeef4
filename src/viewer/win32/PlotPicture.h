#pragma once

// The plot as the window shows it and exports it: the shared pixels
// (PlotControl::Frame) in an off-screen 32-bit DIB section, with the
// labels, or the message, written over them in the face's font.

#include <cstdint>
#include <optional>

#include "viewer/common/PlotControl.h"
#include "viewer/win32/GdiHandles.h"

namespace viewer::win32 {

class PlotPicture {
 public:
  // Paints `frame` with `font`; an empty picture when the system gives no
  // bitmap for it.
  PlotPicture(const PlotFrame& frame, HFONT font);

  bool Empty() const noexcept { return bits_ == nullptr; }
  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  // Rows from the top, 0x..RRGGBB (text the system wrote leaves the top byte 0).
  const std::uint32_t* Pixels() const noexcept { return bits_; }
  // Copies the picture to `dc` at its top left.
  void CopyTo(HDC dc) const;

 private:
  void WriteLabels(const PlotLayout& layout);
  void WriteMessage(const std::string& message);

  int width_ = 0;
  int height_ = 0;
  MemoryDc dc_;
  BitmapHandle bitmap_;
  std::uint32_t* bits_ = nullptr;
  // Put back first: a bitmap still chosen into a context cannot be deleted.
  std::optional<Selected> chosen_;
};

}  // namespace viewer::win32
