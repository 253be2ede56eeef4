#pragma once

// The markers' measurements under the plot: a static text of as many lines
// as PlotControl's MeasurementText has, hidden while it is empty.

#include <string>

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

class MeasurementPanel {
 public:
  MeasurementPanel() = default;
  MeasurementPanel(const MeasurementPanel&) = delete;
  MeasurementPanel& operator=(const MeasurementPanel&) = delete;

  // Makes the panel, hidden, a child of `parent` (which destroys it).
  bool Create(HWND parent, HINSTANCE instance);
  HWND Hwnd() const noexcept { return hwnd_; }

  // Shows `text` (UTF-8, lines joined by '\n'); true when the panel's
  // height changed and the window's children must be placed anew.
  bool SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  // The room it takes with lines `lineHeight` pixels apart; 0 when hidden.
  int Height(int lineHeight) const;

 private:
  HWND hwnd_ = nullptr;
  std::string text_;
  int lines_ = 0;
};

}  // namespace viewer::win32
