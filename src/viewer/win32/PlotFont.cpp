#include "viewer/win32/PlotFont.h"

#include <string>

#include "platform/win32/WideText.h"

namespace viewer::win32 {

namespace {

FontHandle MessageFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW face{};
  int systemDpi = 96;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    face = metrics.lfMessageFont;
    const WindowDc screen(nullptr);
    if (const int caps = GetDeviceCaps(screen.Get(), LOGPIXELSY); caps > 0) systemDpi = caps;
  } else {
    face.lfHeight = -12;
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
  }
  // The system gives it at its own resolution; the window may be on a
  // display of another.
  face.lfHeight = MulDiv(face.lfHeight, dpi, systemDpi);
  return FontHandle(CreateFontIndirectW(&face));
}

}  // namespace

PlotFont::PlotFont(int dpi) : dc_(CreateCompatibleDC(nullptr)) {
  SetDpi(dpi);
}

void PlotFont::SetDpi(int dpi) {
  FontHandle font = MessageFont(dpi);
  if (!font) return;  // the font there was stays
  // The context's own font back before the new one goes in, then the old
  // one deleted.
  chosen_.reset();
  chosen_.emplace(dc_.get(), font.get());
  font_ = std::move(font);
}

TextMeasure PlotFont::Measure() const {
  TEXTMETRICW metrics{};
  const int line = GetTextMetricsW(dc_.get(), &metrics) ? static_cast<int>(metrics.tmHeight) : 14;
  return TextMeasure{line, [this](std::string_view text) {
                       const std::wstring wide = platform::win32::Widen(std::string(text));
                       SIZE size{};
                       if (!GetTextExtentPoint32W(dc_.get(), wide.c_str(), static_cast<int>(wide.size()), &size)) {
                         return 0;
                       }
                       return static_cast<int>(size.cx);
                     }};
}

}  // namespace viewer::win32
