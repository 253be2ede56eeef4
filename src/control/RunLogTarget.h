#pragma once

#include <string>

namespace control {

// Where the board sequences say what they did: the window's run log, and
// through the Go and Stop commands the run's record too.
class RunLogTarget {
 public:
  // Appends one line to the run log.
  virtual void AppendLog(const std::string& line) = 0;

 protected:
  ~RunLogTarget() = default;
};

}  // namespace control
