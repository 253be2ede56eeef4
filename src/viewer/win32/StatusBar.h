#pragma once

// The status bar under the plot: the readout on the left, the file's
// state on the right, which keeps the room its text needs (up to two
// thirds of the bar) and leaves the rest to the readout.

#include <string>

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

class StatusBar {
 public:
  StatusBar() = default;
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;

  // Makes the bar at the foot of `parent` (which destroys it).
  bool Create(HWND parent, HINSTANCE instance);
  HWND Hwnd() const noexcept { return hwnd_; }

  // Follows the parent's new size; returns the bar's height.
  int Resize();
  void SetReadout(const std::string& text);
  void SetFileState(const std::string& text);

 private:
  static constexpr int kReadoutField = 0;
  static constexpr int kFileStateField = 1;

  void SetText(int field, const std::string& text);
  void PlaceFields();

  HWND hwnd_ = nullptr;
  std::wstring fileState_;
};

}  // namespace viewer::win32
