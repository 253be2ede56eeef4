// Faults met through the program's own paths (the Go and Stop commands, the
// transfer thread, the writer) on the simulated board: each gives its
// run-log line, never hangs, and keeps what was written before it.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/BoardRegisters.h"
#include "control/RunCommands.h"
#include "format/LogFileName.h"
#include "format/LogFormat.h"
#include "format/SampleWord.h"
#include "format/WallTime.h"
#include "platform/Process.h"
#include "sim/SimControl.h"
#include "support/FakeWindow.h"
#include "support/ScratchDirectory.h"
#include "platform/FileError.h"
#include "support/FaultEnv.h"
#include "support/HangRelease.h"
#include "support/PollUntil.h"
#include "support/SystemWording.h"

namespace control {
namespace {

using testing_support::FakeWindow;

namespace fs = std::filesystem;
using testing_support::ScratchDirectory;
using testing_support::FaultEnv;

constexpr std::uint32_t kBufferBytes = 30720;

class FaultMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override {
    commands_.Shutdown();
    sim::Reset();
  }

  // Processes the window's messages until `done`; false only on a hang.
  bool Until(const std::function<bool()>& done) {
    return testing_support::PollUntil(done, testing_support::kHangDeadline, [this] { window_.ProcessMessages(); });
  }

  bool LogHas(const std::string& line) const {
    return std::find(window_.Log.begin(), window_.Log.end(), line) != window_.Log.end();
  }

  const std::string* LogLineStartingWith(const std::string& start) const {
    for (const std::string& line : window_.Log) {
      if (line.starts_with(start)) return &line;
    }
    return nullptr;
  }

  // A Raw run at 1e6 words/s, four buffers into it: its log file, or an
  // empty path (with a failure) on a hang.
  fs::path RunUnderWay() {
    window_.Format = format::lfRaw;
    window_.Rate = "1000000";
    commands_.GoButtonClick();
    if (!Until([] { return sim::WordsDelivered() >= 4 * kBufferBytes / 4; })) {
      ADD_FAILURE() << "the board delivered too little";
      return {};
    }
    const std::vector<fs::path> files = ScratchDirectory::Files();
    if (files.size() != 1) {
      ADD_FAILURE() << files.size() << " log files";
      return {};
    }
    return files[0];
  }

  // Stops a run that asked for the halt: it asked once, and said `told` once.
  void StopAfterTheHalt(const std::string& told) {
    commands_.StopButtonClick();
    EXPECT_EQ(commands_.State(), RunState::Idle);
    window_.ProcessMessages();
    EXPECT_EQ(window_.WriteFailures, 1);
    EXPECT_EQ(std::count(window_.Log.begin(), window_.Log.end(), told), 1);
  }

  // Raw words as the simulated board sends them: channel i % 8 for the
  // i-th word of the run, so a gap or repeat shows.
  static void ExpectWholeScansFromTheStart(const std::string& raw) {
    ASSERT_EQ(raw.size() % 4, 0u);
    for (std::size_t i = 0; i < raw.size() / 4; ++i) {
      std::uint32_t word;
      std::memcpy(&word, raw.data() + 4 * i, 4);
      ASSERT_EQ(format::SampleWord::Channel(word), i % 8) << "word " << i;
    }
  }

  ScratchDirectory scratch_;
  FakeWindow window_;
  RunCommands commands_{window_, platform::DefaultEnv()};
};

TEST_F(FaultMatrixTest, TheDiskFillingMidRunIsReportedAndKeepsWhatWasWritten) {
  FaultEnv disk;
  disk.FailWriteAt(256 * 1024, testing_support::DiskFullCode());
  RunCommands commands(window_, disk);
  window_.Format = format::lfRaw;
  window_.Rate = "2000000";
  commands.GoButtonClick();
  ASSERT_TRUE(Until([&] { return LogLineStartingWith("Error 28 writing ") != nullptr; }));
  const std::string& error = *LogLineStartingWith("Error 28 writing ");
  EXPECT_NE(error.find(scratch_.Path().string()), std::string::npos) << error;
  EXPECT_TRUE(error.ends_with(" Raw.bin: No space left on device.")) << error;
  // The window is asked to halt the run (it presses Stop; this window only counts).
  ASSERT_TRUE(Until([&] { return window_.WriteFailures > 0; }));
  commands.StopButtonClick();
  EXPECT_EQ(commands.State(), RunState::Idle);
  window_.ProcessMessages();
  EXPECT_EQ(window_.WriteFailures, 1);
  EXPECT_EQ(window_.LastDepth, 0);  // buffers kept being taken after the failure
  const std::string raw = ScratchDirectory::OnlyFileContents();
  EXPECT_GT(raw.size(), 0u);
  // The block that did not fit was cut back out: only whole buffers remain.
  EXPECT_EQ(raw.size() % kBufferBytes, 0u);
  ExpectWholeScansFromTheStart(raw);
}

// A disk that cannot keep the data durable within the second, whether its
// syncs or the writes behind them stall: the run log is told, the writer
// waits for the disk, and the backlog grows to the halt, which is put down
// to the disk. What reached the writer is all in the file and durable once
// the run has stopped.
TEST_F(FaultMatrixTest, ADiskTooSlowToKeepTheDataDurableIsToldAndTheRunHalted) {
  for (const bool writesHeld : {false, true}) {
    SCOPED_TRACE(writesHeld ? "writes held" : "syncs held");
    sim::Reset();
    ScratchDirectory::RemoveFiles();
    window_.Log.clear();
    window_.LastDepth = 0;
    FaultEnv disk;
    const testing_support::HangRelease hang([&disk] {
      disk.ReleaseSyncs();
      disk.ReleaseWrites();
    });
    if (writesHeld) disk.HoldWrites();
    else disk.HoldSyncs();
    RunCommands commands(window_, disk);
    window_.Format = format::lfRaw;
    window_.Rate = "2000000";
    commands.GoButtonClick();
    ASSERT_TRUE(Until([&] { return LogLineStartingWith("The disk is not keeping up: ") != nullptr; }));
    ASSERT_TRUE(Until([&] { return window_.LastDepth >= 256; }));
    EXPECT_TRUE(LogHas("The disk could not keep the log file durable as fast as the run wrote it."));
    // The window's halt presses Stop; this one only counts, so the test does.
    disk.ReleaseSyncs();
    disk.ReleaseWrites();
    commands.StopButtonClick();
    EXPECT_EQ(commands.State(), RunState::Idle);
    window_.ProcessMessages();
    EXPECT_EQ(window_.WriteFailures, 0);
    const auto record = disk.Files().at(0);
    EXPECT_EQ(record.Synced, record.Appended);
    const std::string raw = ScratchDirectory::OnlyFileContents();
    EXPECT_EQ(raw.size(), sim::WordsDelivered() * 4);
    ExpectWholeScansFromTheStart(raw);
  }
}

// A log file deleted during the run (or its folder removed) would take the
// whole run with it unseen: the writer notices at its next sync, says so
// and asks for the halt, as after a failed write.
TEST_F(FaultMatrixTest, ALogFileDeletedDuringTheRunIsToldAndTheRunHalted) {
  const fs::path file = RunUnderWay();
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(fs::remove(file));
  ASSERT_TRUE(Until([&] { return window_.WriteFailures > 0; }));
  const std::string* told = LogLineStartingWith("The log file \"");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(*told, "The log file \"" + (scratch_.Path() / file.filename()).string() +
                       "\" was deleted during the run; what it held is lost.");
  StopAfterTheHalt(*told);
}

// A log file cut short by another program (`: > FILE`) mid-run would go on
// growing behind a hole where the cut-off data was, and the run read as
// normal: the writer notices at its next sync, says how much is lost and
// asks for the halt.
TEST_F(FaultMatrixTest, ALogFileCutShortDuringTheRunIsToldAndTheRunHalted) {
  const fs::path file = RunUnderWay();
  ASSERT_FALSE(file.empty());
  const std::uintmax_t held = fs::file_size(file);
  fs::resize_file(file, 0);
  ASSERT_TRUE(Until([&] { return window_.WriteFailures > 0; }));
  const std::string start =
      "The log file \"" + (scratch_.Path() / file.filename()).string() + "\" was cut short by another program: ";
  const std::string end = " bytes of it are lost.";
  const std::string* told = LogLineStartingWith(start);
  ASSERT_NE(told, nullptr) << window_.Log.back();
  ASSERT_TRUE(told->ends_with(end)) << *told;
  const std::uint64_t lost = std::stoull(told->substr(start.size(), told->size() - start.size() - end.size()));
  // At least what the file held when it was looked at, but for a block the
  // writer may have been appending as the size was looked up.
  EXPECT_GE(lost + kBufferBytes, held) << *told;
  EXPECT_LE(lost, sim::WordsDelivered() * 4) << *told;
  StopAfterTheHalt(*told);
}

// Whether /dev/shm is a tmpfs, from the system's table of mounts rather
// than from the call under test.
bool DevShmIsTmpfs() {
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, type;
  std::string rest;
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    if (point == "/dev/shm") return type == "tmpfs";
  }
  return false;
}

// A run recorded to a tmpfs keeps nothing over a power cut or a restart:
// the run log says so, once.
TEST_F(FaultMatrixTest, ARunRecordedInMemoryOnlyIsToldOnce) {
  if (!DevShmIsTmpfs()) GTEST_SKIP() << "no tmpfs at /dev/shm here";
  const ScratchDirectory inMemory("/dev/shm");
  window_.Format = format::lfRaw;
  commands_.GoButtonClick();
  ASSERT_TRUE(Until([] { return sim::WordsDelivered() >= kBufferBytes / 4; }));
  commands_.StopButtonClick();
  window_.ProcessMessages();
  ASSERT_EQ(ScratchDirectory::Files().size(), 1u);
  EXPECT_EQ(std::count(window_.Log.begin(), window_.Log.end(),
                       "The log file is in memory only (tmpfs): a power cut, or any restart of the machine, takes all "
                       "of it, not just the last second."),
            1);
  EXPECT_EQ(window_.Log.back(), "Worker thread exiting with 995.");
}

TEST_F(FaultMatrixTest, AWorkingDirectoryThatCannotBeWrittenEndsTheRunWithItsReason) {
  FaultEnv readOnly;
  readOnly.RefuseCreate(testing_support::ReadOnlyCode());
  RunCommands commands(window_, readOnly);
  commands.GoButtonClick();
  ASSERT_TRUE(Until([&] { return LogHas("Worker thread exiting with 30."); }));
  const std::string* error = LogLineStartingWith("Cannot create file \"" + scratch_.Path().string());
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->ends_with(" All.csv\". Read-only file system")) << *error;
  commands.StopButtonClick();
  EXPECT_EQ(commands.State(), RunState::Idle);
}

TEST_F(FaultMatrixTest, ANameAlreadyTakenIsLeftAloneAndTheRunTakesTheNextOne) {
  window_.Format = format::lfRaw;
  // The run's name for this second and the next few, already taken.
  const platform::WallClockReading reading = platform::ReadWallClock();
  const format::WallTime now{reading.UnixMicroseconds, reading.UtcOffsetSeconds};
  std::vector<std::string> taken;
  for (std::int64_t second = 0; second < 3; ++second) {
    taken.push_back(format::ComposeLogFileName(now.Plus(second * 1'000'000).Local(), "100000 Hz @ 1", format::lfRaw));
    std::ofstream(taken.back()) << "an earlier run";
  }
  commands_.GoButtonClick();
  commands_.StopButtonClick();
  for (const std::string& name : taken) EXPECT_EQ(ScratchDirectory::Contents(name), "an earlier run") << name;
  int copies = 0;
  for (const fs::path& file : ScratchDirectory::Files()) copies += file.filename().string().ends_with(" (2) Raw.bin");
  EXPECT_EQ(copies, 1);
}

TEST_F(FaultMatrixTest, EveryBoardOperationRefusing) {
  const struct {
    const char* name;
    std::function<void()> script;
    const char* line;        // the run-log line the fault gives
    bool lineBeforeStop;     // it comes while the run goes on
    RunState afterGo;
    RunState afterStop;
    std::size_t files;       // log files left
  } cases[] = {
      {"device handle", [] { sim::ScriptDeviceHandleStatus(5); }, "Error 5 getting device handle.", true,
       RunState::Running, RunState::Idle, 0},
      {"DMA stop before a run", [] { sim::ScriptDmaCommandStatus(acquisition::DMA_CMD_STOP, {6}); },
       "Error 6 stopping.", true, RunState::Idle, RunState::Idle, 0},
      {"DMA start", [] { sim::ScriptDmaCommandStatus(acquisition::DMA_CMD_START, {7}); }, "Error 7 starting.", true,
       RunState::Running, RunState::Idle, 1},
      {"a completion", [] { sim::ScriptCompletion(2, sim::Completion::Error(1167)); },
       "Worker thread exiting with 1167.", true, RunState::Running, RunState::Idle, 1},
      {"queueing", [] { sim::ScriptQueueStatus(3, 1450); }, "Worker thread exiting with 1450.", true, RunState::Running,
       RunState::Idle, 1},
      {"DMA stop at Stop", [] {}, "Error 8 stopping.", false, RunState::Running, RunState::Stranded, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    commands_.Shutdown();
    sim::Reset();
    ScratchDirectory::RemoveFiles();
    window_.Log.clear();
    c.script();
    commands_.GoButtonClick();
    EXPECT_EQ(commands_.State(), c.afterGo);
    if (c.lineBeforeStop) {
      EXPECT_TRUE(Until([&] { return LogHas(c.line); }));
    }
    if (c.afterStop == RunState::Stranded) sim::ScriptDmaCommandStatus(acquisition::DMA_CMD_STOP, {8});
    if (commands_.State() == RunState::Running) commands_.StopButtonClick();
    EXPECT_EQ(commands_.State(), c.afterStop);
    window_.ProcessMessages();
    EXPECT_TRUE(LogHas(c.line)) << window_.Log.size() << " lines, the last: "
                                << (window_.Log.empty() ? "" : window_.Log.back());
    // A stranded run's thread is still going: its file may come later than Stop.
    EXPECT_TRUE(Until([&] { return ScratchDirectory::Files().size() == c.files; }))
        << ScratchDirectory::Files().size() << " files";
  }
}

// Sanitizer runtimes reserve more address space than any limit set below.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::uint64_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// Runs in a child process whose address space has room for the run's
// threads but not for a buffer of the size the board asks for (a read-back
// just under 2 to the 29th: 4 GB a buffer). Exits 0 only if the run ended
// with code 8 and its lines, leaving an empty file and an idle window.
[[noreturn]] void RunWithoutMemoryForItsBuffers() {
  constexpr std::uint64_t kHeadroom = 512ull << 20;
  const rlim_t cap = AddressSpaceInUse() + kHeadroom;
  const rlimit limit{cap, cap};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(10);
  sim::SetSizeReadback((1u << 29) - 1);
  FakeWindow window;
  window.Format = format::lfRaw;
  {
    RunCommands commands(window, platform::DefaultEnv());
    commands.GoButtonClick();
    const auto ended = [&] {
      return std::find(window.Log.begin(), window.Log.end(), "Worker thread exiting with 8.") != window.Log.end();
    };
    if (!testing_support::PollUntil(ended, testing_support::kHangDeadline, [&] { window.ProcessMessages(); })) {
      std::_Exit(11);
    }
    commands.StopButtonClick();
    if (commands.State() != RunState::Idle) std::_Exit(12);
  }
  if (std::find(window.Log.begin(), window.Log.end(), "DMADataSize = FFFFFFF8") == window.Log.end()) std::_Exit(13);
  const auto files = ScratchDirectory::Files();
  if (files.size() != 1 || !ScratchDirectory::Contents(files[0]).empty()) std::_Exit(14);
  std::exit(0);
}

// A buffer that cannot be had ends the run with code 8, never a crash.
TEST_F(FaultMatrixTest, ABufferThatCannotBeHadEndsTheRunWithCode8) {
  if (kSanitized) GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithoutMemoryForItsBuffers(), ::testing::ExitedWithCode(0), "");
}

// Stop, or closing the window (which ends the run the same way), with 200
// buffers waiting for the writer: every one of them reaches the file.
TEST_F(FaultMatrixTest, EndingARunDuringABacklogOf200BuffersWritesThemAll) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing the window" : "Stop");
    sim::Reset();
    ScratchDirectory::RemoveFiles();
    sim::SetPaced(false);
    window_.Format = format::lfClearAll;
    window_.LastDepth = 0;
    commands_.GoButtonClick();
    ASSERT_TRUE(Until([&] { return window_.LastDepth >= 200; }));
    if (closing) commands_.Shutdown();
    else commands_.StopButtonClick();
    EXPECT_EQ(commands_.State(), RunState::Idle);
    window_.ProcessMessages();
    EXPECT_EQ(window_.LastDepth, 0);

    // Every line numbered in turn from 0, whole buffers of them.
    std::ifstream in(ScratchDirectory::Files().at(0), std::ios::binary);
    std::string line;
    std::getline(in, line);  // the header
    std::uint32_t expected = 0;
    while (std::getline(in, line)) {
      char number[16];
      std::snprintf(number, sizeof number, "%X\t", expected);
      ASSERT_TRUE(line.starts_with(number)) << "line " << expected;
      ++expected;
    }
    EXPECT_EQ(expected % (kBufferBytes / 4), 0u);
    EXPECT_GE(expected, 200u * (kBufferBytes / 4));
  }
}

}  // namespace
}  // namespace control
