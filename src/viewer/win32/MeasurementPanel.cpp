/*
 * Shows text in a static control and keeps its line count, from which Height works out the room to
 * leave. SetText reports a change only when that count differs, so new figures on as many lines
 * need no new placement.
 */
#include "viewer/win32/MeasurementPanel.h"

#include <algorithm>

#include "platform/win32/WideText.h"

namespace viewer::win32 {

namespace {

// Above and below the lines.
constexpr int kPadding = 6;

}  // namespace

bool MeasurementPanel::Create(HWND parent, HINSTANCE instance) {
  hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, parent, nullptr, instance,
                          nullptr);
  return hwnd_ != nullptr;
}

bool MeasurementPanel::SetText(const std::string& text) {
  if (text == text_) return false;
  text_ = text;
  // The control breaks lines at CR LF.
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  SetWindowTextW(hwnd_, platform::win32::Widen(lines).c_str());
  // "a\nb" has one break and so counts as 2 lines.
  const int count = text.empty() ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  ShowWindow(hwnd_, count > 0 ? SW_SHOWNA : SW_HIDE);
  const bool resized = count != lines_;
  lines_ = count;
  return resized;
}

int MeasurementPanel::Height(int lineHeight) const { return lines_ == 0 ? 0 : lines_ * lineHeight + kPadding; }

}  // namespace viewer::win32
