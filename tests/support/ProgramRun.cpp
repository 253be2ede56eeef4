#include "support/ProgramRun.h"

#include <utility>

#include "platform/ChildProcess.h"

namespace testing_support {

ProgramOutcome RunProgram(const std::vector<std::string>& args, const std::string& directory,
                          std::chrono::milliseconds guard) {
  platform::ChildProcess::Outcome r = platform::ChildProcess(args, {}, {}, directory).Wait(guard);
  ProgramOutcome outcome;
  outcome.HangGuard = r.HangGuard;
  outcome.ExitCode = r.Exited ? r.ExitCode : -1;
  outcome.Out = std::move(r.Out);
  outcome.Err = std::move(r.Err);
  return outcome;
}

}  // namespace testing_support
