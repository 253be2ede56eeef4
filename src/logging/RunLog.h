#pragma once

#include <string>
#include <string_view>

#include "platform/Window.h"

namespace logging {

class TRunRecord;

// Where a run's threads tell what happens: the window's run log and, when
// the run has one, its record. A value: the window and the record outlive
// every thread of the run.
struct RunLog {
  RunLog(platform::WindowHandle window = platform::kNoWindow, TRunRecord* record = nullptr)  // NOLINT: a window alone
      : Window(window), Record(record) {}

  // A run-log line.
  void Say(std::string line) const;
  // A line that warns, with its cause for the record.
  void Warn(std::string line, std::string_view cause) const;
  // A line that says why nothing more reaches the file, with its cause;
  // asks the window to halt the run (WM_WRITEFAILED).
  void Halt(std::string line, std::string_view cause) const;

  platform::WindowHandle Window;
  TRunRecord* Record;
};

}  // namespace logging
