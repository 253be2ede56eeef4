#pragma once

// The Windows window as the shared window tests drive it
// (common/WindowDriver.h), and the recording window the Windows window's
// own tests use too.

#include <memory>
#include <string>

#include "common/WindowDriver.h"
#include "ui/win32/MainForm.h"

namespace window_tests {

// The window with its commands and its error box replaced by recorders, so
// the window's own behaviour can be checked without a board run or a modal
// box; with RealCommands the real commands run after recording.
class TTestForm : public TMainForm {
 public:
  explicit TTestForm(platform::Env& env = platform::DefaultEnv(), const logging::TDiskTimings& timings = {});
  Recorders Recorded;
  void AppendLog(const std::string& line) override;

 protected:
  void GoButtonClick() override;
  void StopButtonClick() override;
  void ShowError(const std::string& text) override;
};

std::string Text(HWND window);
void SetText(HWND window, const std::string& text);
// A rectangle of `control` in the dialog's client area.
RECT Placed(const TMainForm& form, HWND control);

// The Windows face of WindowDriver.
std::unique_ptr<WindowDriver> MakeWin32Window();
std::unique_ptr<WindowDriver> MakeWin32WindowOn(platform::Env& env, const logging::TDiskTimings& timings);

}  // namespace window_tests
