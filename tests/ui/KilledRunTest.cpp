// A run killed outright (SIGKILL: no handler, no end of the run) leaves a
// record without its end, and logconvert --check says the run did not end
// cleanly. Judged from outside: the logger's main loop with a Raw run
// going (the running-logger driver), killed once its record has told some
// progress, and the built logconvert run on what it left.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PollUntil.h"
#include "support/ProgramRun.h"
#include "support/RecordLines.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::RecordLines;
using testing_support::ScratchDirectory;

// Only guards against a hang.
constexpr auto kHangGuard = 60s;

TEST(KilledRun, LeavesARecordWithoutItsEndThatTheCheckTells) {
  const ScratchDirectory scratch;
  ChildProcess driver({RUNNING_LOGGER_DRIVER_PATH, "--raw"}, {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_TRUE(driver.WaitForOutput("running\n", kHangGuard)) << "the run did not get going";
  ASSERT_TRUE(testing_support::PollUntil([] {
    const std::vector<fs::path> records = ScratchDirectory::Records();
    return records.size() == 1 && RecordLines(records[0]).Count("progress") >= 1;
  })) << "the record told no progress";
  ASSERT_EQ(::kill(driver.Pid(), SIGKILL), 0);
  const ChildProcess::Outcome killed = driver.Wait(kHangGuard);
  ASSERT_FALSE(killed.Exited);
  EXPECT_EQ(killed.Signal, SIGKILL);

  const std::vector<fs::path> files = ScratchDirectory::Files();
  ASSERT_EQ(files.size(), 1u);
  const RecordLines record(ScratchDirectory::Records().at(0));
  EXPECT_EQ(record.Count("start"), 1u);
  EXPECT_EQ(record.Count("end"), 0u);

  // What a kill leaves is all that was written, the durable words and
  // more: the run did not end cleanly, and the file is not damaged by it.
  const std::string name = files[0].filename().string();
  const testing_support::ProgramOutcome check =
      testing_support::RunProgram({LOGCONVERT_PATH, "--check", name}, scratch.Path().string(), kHangGuard);
  EXPECT_EQ(check.ExitCode, 0) << check.Out << check.Err;
  EXPECT_NE(check.Out.find("\n  Ended:     not cleanly: the record has no end line (a power cut, a crash or a kill)\n"),
            std::string::npos)
      << check.Out;
  EXPECT_NE(check.Out.find("\n  Words:     at least "), std::string::npos) << check.Out;
  EXPECT_TRUE(check.Out.ends_with("\nSound: yes\n")) << check.Out;
}

}  // namespace
