#pragma once

#include <cstdint>
#include <string>

#include "control/RunLogTarget.h"
#include "platform/Window.h"

namespace control {

// What the Go and Stop commands need of the main window. The real window
// implements it with its controls; tests implement it with a fake. All
// calls come on the window's own thread.
class RunWindow : public RunLogTarget {
 public:
  // DeviceCombo, RangeRadios, DifferentialCheck, HzEdit and GoButton.
  virtual void EnableSettings(bool on) = 0;
  // StopButton.
  virtual void EnableStop(bool on) = 0;
  // RunLogTarget::AppendLog appends one line to the run log.
  // Handles every pending event and notification of the window's thread
  // (the notification handlers may run nested in here).
  virtual void ProcessMessages() = 0;
  // The handle the worker threads post their notifications to.
  virtual platform::WindowHandle Handle() = 0;
  // Closes the window once the current handler has returned (a close that
  // had to wait for a Stop); never closes it from inside the call.
  virtual void Close() = 0;

  // The settings, as the controls hold them now.
  virtual std::int32_t DeviceIndex() = 0;  // -1: nothing selected
  virtual std::string DeviceText() = 0;    // the board as the list shows it
  virtual std::int32_t RangeIndex() = 0;
  virtual bool Differential() = 0;
  virtual std::string ChannelText() = 0;
  virtual std::string RateText() = 0;
  virtual std::int32_t LogFormatIndex() = 0;

 protected:
  ~RunWindow() = default;
};

}  // namespace control
