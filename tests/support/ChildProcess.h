#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A program started as its users start it, for the tests that judge it from
// outside: standard input empty, standard output and error collected. Test
// code only, so the system calls behind it live in tests/support/posix and
// tests/support/win32 rather than in the product's platform layer. The
// destructor ends one still running. One owner.
class ChildProcess {
 public:
  struct Outcome {
    bool Exited = false;     // false: ended by a signal, or never started
    bool HangGuard = false;  // still running when the guard passed, so ended
    int ExitCode = -1;
    int Signal = 0;  // POSIX: the signal that ended it
    std::string Out;
    std::string Err;  // where it could not start, why
  };

  // Starts `args[0]` with `args` (UTF-8); `environment` entries
  // ("NAME=value") replace or add to this program's own. `ignoredSignals`
  // (POSIX signal numbers) start ignored, the quit signals otherwise with
  // their default handling, whatever this program inherited; Windows has
  // none. It runs in `directory`, or in the current directory when empty.
  // On Windows a program named without a folder is found beside this
  // program first.
  ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               const std::vector<int>& ignoredSignals = {}, const std::string& directory = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The system's process id.
  int Pid() const noexcept;

  // Reads standard output until it holds `text`; false at its end or when
  // `guard` has passed (only a guard against a hang).
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds guard);

  // Collects both streams to their end, then the exit status. A program
  // still running when `guard` has passed is ended (HangGuard).
  Outcome Wait(std::chrono::milliseconds guard);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
