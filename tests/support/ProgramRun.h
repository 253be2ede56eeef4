#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramOutcome {
  bool HangGuard = false;  // still running when the guard passed, so ended
  int ExitCode = -1;       // -1: it did not exit by itself
  std::string Out;
  std::string Err;
};

// Runs `args[0]` with `args` in `directory` (UTF-8), standard input empty,
// standard output and error collected to their end, and waits for it. A
// program still running when `guard` has passed is ended. On Windows a
// program named without a folder is found beside the test program first.
ProgramOutcome RunProgram(const std::vector<std::string>& args, const std::string& directory,
                          std::chrono::milliseconds guard);

}  // namespace testing_support
