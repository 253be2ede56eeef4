#include "viewer/win32/PlotPicture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win32/WideText.h"

namespace viewer::win32 {

namespace {

COLORREF ColorOf(const Rgb& rgb) { return RGB(rgb.Red, rgb.Green, rgb.Blue); }

UINT AlignmentOf(Align align) {
  switch (align) {
    case Align::Left: return DT_LEFT;
    case Align::Center: return DT_CENTER;
    case Align::Right: return DT_RIGHT;
  }
  return DT_LEFT;
}

// A Box's Right() and Bottom() are its last column and row; a RECT's are
// one past them.
RECT RectOf(const Box& box) { return RECT{box.Left, box.Top, box.Left + box.Width, box.Top + box.Height}; }

}  // namespace

PlotPicture::PlotPicture(const PlotFrame& frame, HFONT font)
    : width_(frame.Pixels.Width()), height_(frame.Pixels.Height()), dc_(CreateCompatibleDC(nullptr)) {
  if (width_ <= 0 || height_ <= 0 || !dc_) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // rows from the top, as PixelImage holds them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || bits == nullptr) return;
  bits_ = static_cast<std::uint32_t*>(bits);
  chosen_.emplace(dc_.get(), bitmap_.get());
  // A BI_RGB pixel is 0x..RRGGBB in memory order, as PixelImage's.
  std::memcpy(bits_, frame.Pixels.Pixels().data(), frame.Pixels.Pixels().size() * sizeof(std::uint32_t));
  GdiFlush();
  const Selected chosen(dc_.get(), font);
  SetBkMode(dc_.get(), TRANSPARENT);
  if (frame.Message.empty()) {
    WriteLabels(frame.Layout);
  } else {
    WriteMessage(frame.Message);
  }
  // The text must be in the bits before anyone reads them.
  GdiFlush();
}

void PlotPicture::WriteLabels(const PlotLayout& layout) {
  for (const Label& label : layout.Labels) {
    SetTextColor(dc_.get(), ColorOf(label.Channel ? ChannelRgb(*label.Channel) : kTextRgb));
    const std::wstring text = platform::win32::Widen(label.Text);
    RECT where = RectOf(label.Where);
    DrawTextW(dc_.get(), text.c_str(), static_cast<int>(text.size()), &where,
              AlignmentOf(label.Alignment) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void PlotPicture::WriteMessage(const std::string& message) {
  SetTextColor(dc_.get(), ColorOf(kMessageRgb));
  const std::wstring text = platform::win32::Widen(message);
  const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  const RECT room{kMessageMargin, kMessageMargin, std::max(kMessageMargin, width_ - kMessageMargin),
                  std::max(kMessageMargin, height_ - kMessageMargin)};
  // Word-wrapped text is not centred vertically by the system: measured
  // first, then put in the middle.
  RECT measured = room;
  DrawTextW(dc_.get(), text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
  const int height = measured.bottom - measured.top;
  RECT where = room;
  where.top = std::max(room.top, room.top + (room.bottom - room.top - height) / 2);
  where.bottom = where.top + height;
  DrawTextW(dc_.get(), text.c_str(), static_cast<int>(text.size()), &where, format);
}

void PlotPicture::CopyTo(HDC dc) const {
  if (Empty()) return;
  BitBlt(dc, 0, 0, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

}  // namespace viewer::win32
