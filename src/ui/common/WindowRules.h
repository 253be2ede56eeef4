#pragma once

// The window's own rules that are not a toolkit's: which controls a run
// disables, what is checked when the window opens, which button a key
// presses, and how the run log's lines start. Both faces follow them; the
// Go and Stop commands say when (control/RunCommands.h).

#include <array>
#include <cstdint>

namespace ui {

// The window's controls by the design's names.
enum class Control {
  GroupBox1,
  DeviceCombo,
  RangeRadios,
  DifferentialCheck,
  Label3,
  ChEdit,
  Label1,
  HzEdit,
  LogFormatRadios,
  GoButton,
  StopButton,
  DepthLabel,
  LogMemo,
};

// The control of that name in a face's window, whose members carry the
// design's names, as the face's `Handle` (a widget or a window handle).
template <typename Handle, typename Window>
Handle ControlOf(const Window& window, Control control) {
  switch (control) {
    case Control::GroupBox1: return window.GroupBox1;
    case Control::DeviceCombo: return window.DeviceCombo;
    case Control::RangeRadios: return window.RangeRadios;
    case Control::DifferentialCheck: return window.DifferentialCheck;
    case Control::Label3: return window.Label3;
    case Control::ChEdit: return window.ChEdit;
    case Control::Label1: return window.Label1;
    case Control::HzEdit: return window.HzEdit;
    case Control::LogFormatRadios: return window.LogFormatRadios;
    case Control::GoButton: return window.GoButton;
    case Control::StopButton: return window.StopButton;
    case Control::DepthLabel: return window.DepthLabel;
    case Control::LogMemo: return window.LogMemo;
  }
  return Handle{};
}

// What EnableSettings turns off while a run goes and on again after it:
// the settings a run is made with (the board, the range, Differential, the
// rate) and Go. The channel count and the log format stay enabled; Stop
// has EnableStop of its own.
inline constexpr std::array<Control, 5> kSettingsControls = {
    Control::DeviceCombo, Control::RangeRadios, Control::DifferentialCheck, Control::HzEdit, Control::GoButton};

// Checked when the window opens: the second range (+-5 V) and the fourth
// log format (All Channels), by their places in their groups.
inline constexpr std::int32_t kInitialRange = 1;
inline constexpr std::int32_t kInitialLogFormat = 3;

// A key no control took, and the button it presses when that is enabled:
// Enter the default button Go, Escape the cancel button Stop (in the run
// log too, which takes Enter for a new line).
enum class WindowKey { Enter, Escape };
constexpr Control ButtonPressedBy(WindowKey key) {
  return key == WindowKey::Enter ? Control::GoButton : Control::StopButton;
}

// The run log's lines. The log is editable: a line starts on a line of its
// own also after text the operator typed there, and an empty line is a
// line too, which an empty text cannot tell.
class RunLogLines {
 public:
  // Whether the line about to be appended needs a line break before it,
  // given whether the log shows any text now; counts that line as written.
  bool BreakBeforeNext(bool logShowsText) {
    const bool needed = hasLines_ || logShowsText;
    hasLines_ = true;
    return needed;
  }

 private:
  bool hasLines_ = false;
};

}  // namespace ui
