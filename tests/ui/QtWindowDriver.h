#pragma once

// The Qt window as the shared window tests drive it (common/WindowDriver.h),
// and the recording window the Qt window's own tests use too.

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "common/WindowDriver.h"
#include "ui/qt/MainUnit.h"

class QGroupBox;
class QRadioButton;

namespace window_tests {

// The window with its commands and its error box replaced by recorders, so
// the window's own behaviour can be checked without a board run or a modal
// box; with RealCommands the real commands run after recording.
class TTestForm : public TMainForm {
 public:
  explicit TTestForm(platform::Env& env = platform::DefaultEnv(), const logging::TDiskTimings& timings = {});
  Recorders Recorded;
  void AppendLog(const std::string& line) override;
  // Shows the real error box instead of recording.
  bool RealErrorBox = false;

 protected:
  void GoButtonClick() override;
  void StopButtonClick() override;
  void ShowError(const std::string& text) override;
};

// The radio buttons of a radio group, in their column's order.
std::vector<QRadioButton*> Items(QGroupBox* group);

// The Qt face of WindowDriver.
std::unique_ptr<WindowDriver> MakeQtWindow();
std::unique_ptr<WindowDriver> MakeQtWindowOn(platform::Env& env, const logging::TDiskTimings& timings);

}  // namespace window_tests
