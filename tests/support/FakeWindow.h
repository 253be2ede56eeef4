#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "control/RunWindow.h"
#include "logging/Notifications.h"
#include "support/NotificationQueue.h"

namespace testing_support {

// The main window as the commands see it, for tests and benchmarks, with
// its settings at their initial values; it keeps the run log and the
// enabled groups, and handles the worker threads' notifications when asked
// to process messages (it counts a halt request; the real window's halt
// rules are the window's own).
class FakeWindow final : public control::RunWindow {
 public:
  std::int32_t Device = 0;
  std::string DeviceName = "Board 0";
  std::int32_t Range = 1;
  bool IsDifferential = false;
  std::string Channels = "8";
  std::string Rate = "100000";
  std::int32_t Format = 3;

  std::vector<std::string> Log;
  bool SettingsEnabled = true;
  bool StopEnabled = false;
  std::intptr_t LastDepth = 0;
  std::intptr_t MaxDepth = 0;
  int MessagePasses = 0;
  int WriteFailures = 0;  // WM_WRITEFAILED notifications handled
  // The backlog label's texts while the run's end waited for the disk
  // (WM_DEPTHTEXT), the empty one that ended the wait included.
  std::vector<std::string> DiskWaitLabels;
  int Closes = 0;         // Close() calls
  // Run at each pass of message processing, after the notifications: what
  // the operator does while a Stop waits.
  std::function<void()> DuringMessages;

  void EnableSettings(bool on) override { SettingsEnabled = on; }
  void EnableStop(bool on) override { StopEnabled = on; }
  void AppendLog(const std::string& line) override { Log.push_back(line); }
  void ProcessMessages() override {
    ++MessagePasses;
    for (const Notification& n : queue_.TakeAll()) {
      if (n.Msg == logging::WM_LOGTEXT) {
        Log.push_back(n.Text);
      } else if (n.Msg == logging::WM_QUEUEDEPTH) {
        LastDepth = n.Depth;
        MaxDepth = std::max(MaxDepth, n.Depth);
      } else if (n.Msg == logging::WM_WRITEFAILED) {
        ++WriteFailures;
      } else if (n.Msg == logging::WM_DEPTHTEXT) {
        DiskWaitLabels.push_back(n.Text);
      }
    }
    if (DuringMessages) DuringMessages();
  }
  platform::WindowHandle Handle() override { return queue_.Handle(); }
  void Close() override { ++Closes; }

  std::int32_t DeviceIndex() override { return Device; }
  std::string DeviceText() override { return DeviceName; }
  std::int32_t RangeIndex() override { return Range; }
  bool Differential() override { return IsDifferential; }
  std::string ChannelText() override { return Channels; }
  std::string RateText() override { return Rate; }
  std::int32_t LogFormatIndex() override { return Format; }

 private:
  NotificationQueue queue_;
};

}  // namespace testing_support
