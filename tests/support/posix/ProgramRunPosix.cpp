/*
 * Runs a program to its end through a temporary ChildProcess, with no environment overrides or
 * ignored signals, and repacks its outcome.
 */
#include <cstring>

#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "support/SystemWording.h"

namespace testing_support {

ProgramOutcome RunProgram(const std::vector<std::string>& args, const std::string& directory,
                          std::chrono::milliseconds guard) {
  ChildProcess::Outcome r = ChildProcess(args, {}, {}, directory).Wait(guard);
  ProgramOutcome outcome;
  outcome.HangGuard = r.HangGuard;
  // A program ended by a signal has no exit code and gets -1.
  outcome.ExitCode = r.Exited ? r.ExitCode : -1;
  outcome.Out = std::move(r.Out);
  outcome.Err = std::move(r.Err);
  return outcome;
}

std::string NoSuchFileReason() { return std::strerror(ENOENT); }

}  // namespace testing_support
