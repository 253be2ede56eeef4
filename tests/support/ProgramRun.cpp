/*
 * Runs a program to its end through a ChildProcess that lives for one statement, and reduces the
 * outcome to what its callers judge.
 */
#include "support/ProgramRun.h"

#include <utility>

#include "support/ChildProcess.h"

namespace testing_support {

ProgramOutcome RunProgram(const std::vector<std::string>& args, const std::string& directory,
                          std::chrono::milliseconds guard) {
  testing_support::ChildProcess::Outcome r = testing_support::ChildProcess(args, {}, {}, directory).Wait(guard);
  ProgramOutcome outcome;
  outcome.HangGuard = r.HangGuard;
  // A program ended by a signal or never started reports -1.
  outcome.ExitCode = r.Exited ? r.ExitCode : -1;
  outcome.Out = std::move(r.Out);
  outcome.Err = std::move(r.Err);
  return outcome;
}

}  // namespace testing_support
