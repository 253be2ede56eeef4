// SIGTERM, SIGINT and SIGHUP end the program as closing its window does:
// the run is stopped with every buffer written, then the program exits
// normally. Judged from outside, as a service manager or a terminal sends
// them: the real logger idle, and the running-logger driver (main()'s loop
// with a Clear All run going) in the middle of a run.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PollUntil.h"
#include "support/RecordLines.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::ScratchDirectory;

// Only guards against a hang.
constexpr auto kHangGuard = 60s;

const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen"};

// The signals a process catches or ignores, from /proc/<pid>/status.
std::uint64_t SignalMask(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  }
  return 0;
}

constexpr std::uint64_t Bit(int signal) { return std::uint64_t{1} << (signal - 1); }

// Waits until the program catches `signals` (its handlers are installed).
bool CatchesSignals(pid_t pid, std::uint64_t signals) {
  return testing_support::PollUntil([&] { return (SignalMask(pid, "SigCgt") & signals) == signals; }, kHangGuard);
}

std::string Describe(const ChildProcess::Outcome& o) {
  return (o.HangGuard ? std::string("still running at the hang guard")
          : o.Exited  ? "exit code " + std::to_string(o.ExitCode)
                      : "killed by signal " + std::to_string(o.Signal)) +
         "\nstdout:\n" + o.Out + "\nstderr:\n" + o.Err;
}

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class QuitSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  ScratchDirectory scratch_;
};

// ------------------------------------------------------------- the program

TEST_P(QuitSignalTest, IdleLoggerExitsNormally) {
  ChildProcess logger({LOGGER_PATH}, kOffscreen);
  ASSERT_TRUE(CatchesSignals(logger.Pid(), Bit(SIGTERM) | Bit(SIGINT) | Bit(SIGHUP)));
  ASSERT_EQ(::kill(logger.Pid(), GetParam().signal), 0);
  const auto outcome = logger.Wait(kHangGuard);
  EXPECT_TRUE(outcome.Exited && outcome.ExitCode == 0) << Describe(outcome);
  EXPECT_TRUE(ScratchDirectory::Files().empty());
}

// Started with SIGHUP ignored (nohup), the logger leaves it ignored.
TEST(QuitSignals, ASignalInheritedAsIgnoredStaysIgnored) {
  const ScratchDirectory scratch;
  ChildProcess logger({LOGGER_PATH}, kOffscreen, {SIGHUP});
  ASSERT_TRUE(CatchesSignals(logger.Pid(), Bit(SIGTERM) | Bit(SIGINT)));
  EXPECT_EQ(SignalMask(logger.Pid(), "SigCgt") & Bit(SIGHUP), 0u);
  EXPECT_NE(SignalMask(logger.Pid(), "SigIgn") & Bit(SIGHUP), 0u);
  ASSERT_EQ(::kill(logger.Pid(), SIGTERM), 0);
  const auto outcome = logger.Wait(kHangGuard);
  EXPECT_TRUE(outcome.Exited && outcome.ExitCode == 0) << Describe(outcome);
}

// ------------------------------------------------------------- during a run

// Every line of a Clear All file of 8-channel scans without invalid words:
// the header, then per word its number in hex, a tab and 16 columns, the
// word's own channel's column holding a sign and 4 hex digits, the others
// filler or " ????". Returns the number of word lines; a failure names the
// first bad line.
std::size_t CheckClearAllFile(const std::string& text) {
  static const std::string kHeader = "Sample#\t 0000 1111 2222 3333 4444 5555 6666 7777\r\n";
  static const std::string kFiller = " \x97\x97\x97\x97";
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
  EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) << "the file ends inside a line";
  std::size_t words = 0;
  for (std::size_t at = kHeader.size(); at < text.size(); ++words) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line " << words << " has no end: " << text.substr(at, 100);
      break;
    }
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    char number[32];
    std::snprintf(number, sizeof number, "%zX\t", words);
    bool good = line.rfind(number, 0) == 0 && line.size() == std::strlen(number) + 16 * 5;
    for (std::size_t column = 0; good && column < 16; ++column) {
      const std::string cell = line.substr(std::strlen(number) + column * 5, 5);
      if (column == words % 8) {
        good = (cell[0] == ' ' || cell[0] == '-') && isHex(cell[1]) && isHex(cell[2]) && isHex(cell[3]) && isHex(cell[4]);
      } else {
        good = cell == kFiller || cell == " ????";
      }
    }
    if (!good) {
      ADD_FAILURE() << "line " << words << " is not a Clear All line: " << line;
      break;
    }
  }
  return words;
}

TEST_P(QuitSignalTest, DuringARunTheFileIsCompleteAndTheProgramExitsNormally) {
  ChildProcess driver({RUNNING_LOGGER_DRIVER_PATH}, kOffscreen);
  ASSERT_TRUE(driver.WaitForOutput("running\n", kHangGuard)) << "the run did not get going";
  ASSERT_EQ(::kill(driver.Pid(), GetParam().signal), 0);
  const auto outcome = driver.Wait(kHangGuard);
  EXPECT_TRUE(outcome.Exited && outcome.ExitCode == 0) << Describe(outcome);
  EXPECT_NE(outcome.Out.find("\nWorker thread exiting with 995.\n"), std::string::npos) << outcome.Out;

  const auto files = ScratchDirectory::Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().ends_with(" Clear All.txt")) << files[0];
  const std::size_t lines = CheckClearAllFile(ScratchDirectory::Contents(files[0]));
  // Every word the board delivered is in the file.
  const std::size_t delivered = outcome.Out.find("delivered ");
  ASSERT_NE(delivered, std::string::npos) << outcome.Out;
  EXPECT_EQ(lines, std::stoull(outcome.Out.substr(delivered + 10)));
  EXPECT_GE(lines, 2u * 7680u);
  // The record says why the run ended.
  ASSERT_EQ(ScratchDirectory::Records().size(), 1u);
  const std::string end = testing_support::RecordLines(ScratchDirectory::Records()[0]).Last("end");
  EXPECT_EQ(testing_support::RecordLines::Field(end, "how"), "\"signal\"") << end;
  EXPECT_EQ(testing_support::RecordLines::Field(end, "words_written"), std::to_string(lines)) << end;
}

// A second signal while the run's end waits on a disk whose sync hangs ends
// the wait once every buffer is written: the program exits normally, says
// what may be lost, and the file holds every word the board delivered.
TEST_P(QuitSignalTest, ASecondSignalEndsTheWaitForAStalledDisk) {
  ChildProcess driver({RUNNING_LOGGER_DRIVER_PATH, "--stalled-disk"}, kOffscreen);
  ASSERT_TRUE(driver.WaitForOutput("running\n", kHangGuard)) << "the run did not get going";
  ASSERT_EQ(::kill(driver.Pid(), GetParam().signal), 0);
  ASSERT_TRUE(driver.WaitForOutput("line: Ending the run waits for the disk: ", kHangGuard));
  ASSERT_EQ(::kill(driver.Pid(), GetParam().signal), 0);
  const auto outcome = driver.Wait(kHangGuard);
  EXPECT_TRUE(outcome.Exited && outcome.ExitCode == 0) << Describe(outcome);
  EXPECT_NE(outcome.Out.find("\nline: The wait for the disk was given up after "), std::string::npos) << outcome.Out;
  EXPECT_NE(outcome.Out.find(" MB may be lost if the power fails before the system writes it.\n"), std::string::npos)
      << outcome.Out;

  const auto files = ScratchDirectory::Files();
  ASSERT_EQ(files.size(), 1u);
  const std::size_t lines = CheckClearAllFile(ScratchDirectory::Contents(files[0]));
  const std::size_t delivered = outcome.Out.find("delivered ");
  ASSERT_NE(delivered, std::string::npos) << outcome.Out;
  EXPECT_EQ(lines, std::stoull(outcome.Out.substr(delivered + 10)));
  // The wait given up: the record says so, and that not all may be on the disk.
  ASSERT_EQ(ScratchDirectory::Records().size(), 1u);
  const std::string end = testing_support::RecordLines(ScratchDirectory::Records()[0]).Last("end");
  EXPECT_EQ(testing_support::RecordLines::Field(end, "how"), "\"abandoned\"") << end;
  EXPECT_EQ(testing_support::RecordLines::Field(end, "durable"), "false") << end;
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, QuitSignalTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
