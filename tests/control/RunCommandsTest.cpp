#include "control/RunCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/BoardRegisters.h"
#include "format/LogFormat.h"
#include "format/SampleWord.h"
#include "logging/AbandonedSyncs.h"
#include "sim/SimControl.h"
#include "support/FakeWindow.h"
#include "support/FaultEnv.h"
#include "support/HangRelease.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"

namespace control {
namespace {

using testing_support::FakeWindow;

namespace fs = std::filesystem;

// Every test: a fresh simulated board, a fresh empty current directory,
// the window at its initial settings and the commands over it.
class RunCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override {
    commands_.Shutdown();
    sim::Reset();
  }

  // The calls Go and Stop make, without the transfer thread's own.
  static std::vector<std::string> CommandCalls() {
    std::vector<std::string> calls;
    for (const std::string& call : sim::CallRecord()) {
      if (!call.starts_with("PIO_GetDeviceHandle(") && !call.starts_with("PIO_DMAPiongIn(")) calls.push_back(call);
    }
    return calls;
  }

  static std::vector<fs::path> Files() { return testing_support::ScratchDirectory::Files(); }

  static std::uintmax_t TotalFileBytes() {
    std::uintmax_t total = 0;
    for (const fs::path& file : Files()) total += fs::file_size(file);
    return total;
  }

  // Lets the board deliver at least `words`; false only on a hang.
  static bool WaitForWords(std::uint64_t words) {
    return testing_support::PollUntil([words] { return sim::WordsDelivered() >= words; });
  }

  void ExpectIdle() {
    EXPECT_EQ(commands_.State(), RunState::Idle);
    EXPECT_TRUE(window_.SettingsEnabled);
    EXPECT_FALSE(window_.StopEnabled);
  }

  testing_support::ScratchDirectory scratch_;
  FakeWindow window_;
  RunCommands commands_{window_, platform::DefaultEnv()};
};

TEST_F(RunCommandsTest, StartAndStopCallTheBoardInOrder) {
  commands_.GoButtonClick();
  EXPECT_EQ(commands_.State(), RunState::Running);
  EXPECT_FALSE(window_.SettingsEnabled);
  EXPECT_TRUE(window_.StopEnabled);
  EXPECT_EQ(window_.Log, (std::vector<std::string>{"DMADataSize = 7800", "Start/Stop = 3FCEE/0FCEE"}));
  EXPECT_EQ(CommandCalls(), (std::vector<std::string>{
                                "PIO_DMAPiongControl(0, 0x10) -> 0",
                                "BRD_Reset(0) -> 0",
                                "PIO_Out32(0, 0x20, 0xF00) -> 0",
                                "PIO_In32(0, 0x20) -> 0xF00",
                                "ADC_SetRange1(0, 0, -1, 1) -> 0",
                                "ADC_SetRate(0, 0, 100000) -> 0",
                                "PIO_DMAPiongControl(0, 0x11) -> 0",
                                "PIO_Out32(0, 0x40, 0x10) -> 0",
                                "PIO_Out32(0, 0x38, 0x3FCEE) -> 0",
                            }));
  EXPECT_EQ(commands_.RunSettings().DMADataSize, 30720u);
  EXPECT_EQ(commands_.RunSettings().AcqControlWord, 0xFCEEu);

  sim::ClearCallRecord();
  commands_.StopButtonClick();
  ExpectIdle();
  window_.ProcessMessages();  // what the window's loop shows after Stop
  EXPECT_EQ(CommandCalls(), (std::vector<std::string>{
                                "PIO_Out32(0, 0x40, 0x0) -> 0",
                                "PIO_PollForIRQ(0, 0x0) -> 0",
                                "PIO_Out32(0, 0x38, 0xFCEE) -> 0",
                                "PIO_PollForIRQ(0, 0x0) -> 0",
                                "PIO_DMAPiongControl(0, 0x10) -> 0",
                            }));
  EXPECT_EQ(window_.Log.back(), "Worker thread exiting with 995.");
  EXPECT_EQ(window_.LastDepth, 0);
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0].filename().string().substr(15), " 100000 Hz @ 1 All.csv");
}

TEST_F(RunCommandsTest, RefusedSettingsReEnableTheSettingsAndTouchNothing) {
  const struct { const char* channels; const char* rate; std::int32_t format; const char* message; } cases[] = {
      {"0", "100000", 3, "Can't acquire 0 channels."},
      {"9", "100000", 3, "Can't acquire 9 channels."},
      {"-1", "100000", 3, "Can't acquire 4294967295 channels."},
      {"+-1", "100000", 3, "'+-1' is not a valid integer value"},
      {"abc", "100000", 3, "'abc' is not a valid integer value"},
      {"8", "fast", 3, "'fast' is not a valid floating point value"},
      {"8", "100000", 5, "Invalid log format #5."},
      {"8", "100000", -1, "Invalid log format #-1."},
  };
  for (const auto& c : cases) {
    window_.Channels = c.channels;
    window_.Rate = c.rate;
    window_.Format = c.format;
    try {
      commands_.GoButtonClick();
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    ExpectIdle();
    EXPECT_TRUE(window_.Log.empty());
    EXPECT_TRUE(sim::CallRecord().empty()) << c.message;
  }
}

TEST_F(RunCommandsTest, ProbeRefusalEndsGoAndAWrappedSizeRuns) {
  sim::SetSizeReadback(255);
  commands_.GoButtonClick();
  ExpectIdle();
  EXPECT_EQ(window_.Log, (std::vector<std::string>{"DMADataSize = 7F8", "DMADataSize is too small."}));

  window_.Log.clear();
  sim::SetSizeReadback((1u << 29) + 256);
  commands_.GoButtonClick();
  EXPECT_EQ(commands_.State(), RunState::Running);
  EXPECT_EQ(commands_.RunSettings().DMADataSize, 2048u);
  commands_.StopButtonClick();
  ExpectIdle();
}

TEST_F(RunCommandsTest, AFailedStartIsReportedAndTheRunGoesOn) {
  sim::ScriptDmaCommandStatus(acquisition::DMA_CMD_START, {0xFFFFFFFFu});
  commands_.GoButtonClick();
  EXPECT_EQ(commands_.State(), RunState::Running);
  EXPECT_EQ(window_.Log, (std::vector<std::string>{"DMADataSize = 7800", "Error 4294967295 starting.",
                                                   "Start/Stop = 3FCEE/0FCEE"}));
  const auto calls = CommandCalls();
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"PIO_Out32(0, 0x40, 0x10) -> 0", "PIO_Out32(0, 0x38, 0x3FCEE) -> 0"}));
  commands_.StopButtonClick();
  ExpectIdle();
}

TEST_F(RunCommandsTest, AWholeRunWritesEveryBufferTheBoardFilled) {
  window_.Format = format::lfRaw;
  window_.Rate = "2000000";
  commands_.GoButtonClick();
  ASSERT_TRUE(WaitForWords(200000));
  commands_.StopButtonClick();
  ExpectIdle();
  EXPECT_GE(sim::WordsDelivered(), 200000u);
  EXPECT_EQ(TotalFileBytes(), sim::WordsDelivered() * 4);
  EXPECT_GE(window_.MessagePasses, 1);
}

TEST_F(RunCommandsTest, StopAfterTheThreadEndedByItself) {
  window_.Format = format::lfRaw;
  sim::SetPaced(false);
  sim::ScriptCompletion(3, sim::Completion::Error(1234));
  commands_.GoButtonClick();
  const std::string exitLine = "Worker thread exiting with 1234.";
  ASSERT_TRUE(testing_support::PollUntil([&] { return window_.Log.back() == exitLine; },
                                         testing_support::kHangDeadline, [this] { window_.ProcessMessages(); }));
  EXPECT_EQ(commands_.State(), RunState::Running);  // until the operator stops
  commands_.StopButtonClick();
  ExpectIdle();
  EXPECT_EQ(window_.Log.back(), exitLine);
  EXPECT_EQ(TotalFileBytes(), 2u * 30720u);
}

TEST_F(RunCommandsTest, AFailedStopStrandsTheRunAndTheNextGoRecovers) {
  commands_.GoButtonClick();
  sim::ScriptDmaCommandStatus(acquisition::DMA_CMD_STOP, {1229});
  commands_.StopButtonClick();
  EXPECT_EQ(commands_.State(), RunState::Stranded);
  EXPECT_TRUE(window_.SettingsEnabled);
  EXPECT_FALSE(window_.StopEnabled);
  EXPECT_EQ(window_.Log.back(), "Error 1229 stopping.");

  // A Go refused before the board is touched leaves it stranded.
  sim::ScriptDmaCommandStatus(acquisition::DMA_CMD_STOP, {7});
  commands_.GoButtonClick();
  EXPECT_EQ(commands_.State(), RunState::Stranded);
  EXPECT_EQ(window_.Log.back(), "Error 7 stopping.");

  // The next Go ends the stranded run (its requests never completing) and starts anew.
  commands_.GoButtonClick();
  EXPECT_EQ(commands_.State(), RunState::Running);
  commands_.StopButtonClick();
  ExpectIdle();
  window_.ProcessMessages();
  int exits = 0;
  for (const std::string& line : window_.Log) exits += line == "Worker thread exiting with 995.";
  EXPECT_EQ(exits, 2);
  EXPECT_EQ(Files().size(), 2u);
}

// What the operator or the worker threads can bring in through the event
// loop while Stop waits for its run: none of it may end the run under that
// Stop. A close is put off until the Stop is done.
TEST_F(RunCommandsTest, ReEntryDuringStopsWaitLeavesTheRunToThatStop) {
  const struct {
    const char* name;
    std::function<void(RunCommands&)> reEnter;
    int closes;  // Close() calls asked of the window afterwards
  } cases[] = {
      {"close", [](RunCommands& c) { EXPECT_FALSE(c.Shutdown()); }, 1},
      {"a second Stop", [](RunCommands& c) { c.StopButtonClick(); }, 0},
      {"Go", [](RunCommands& c) { c.GoButtonClick(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScratchDirectory::RemoveFiles();
    sim::Reset();
    window_.Log.clear();
    window_.Closes = 0;
    window_.Format = format::lfRaw;
    window_.Rate = "2000000";
    commands_.GoButtonClick();
    ASSERT_TRUE(WaitForWords(100000));
    bool reEntered = false;
    window_.DuringMessages = [&] {
      if (!std::exchange(reEntered, true)) c.reEnter(commands_);
    };
    commands_.StopButtonClick();
    window_.DuringMessages = nullptr;
    ExpectIdle();
    window_.ProcessMessages();  // the exit line may come after the last pass
    EXPECT_TRUE(reEntered);
    EXPECT_EQ(window_.Closes, c.closes);
    EXPECT_EQ(std::count(window_.Log.begin(), window_.Log.end(), "Worker thread exiting with 995."), 1);
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(TotalFileBytes(), sim::WordsDelivered() * 4);
    EXPECT_TRUE(commands_.Shutdown());
  }
}

// Closing stops the run itself; a second close meanwhile asks for nothing more.
TEST_F(RunCommandsTest, ACloseDuringTheClosesOwnStopNeedsNoRepeat) {
  window_.Format = format::lfRaw;
  commands_.GoButtonClick();
  bool nestedResult = true;
  window_.DuringMessages = [&] { nestedResult = commands_.Shutdown(); };
  EXPECT_TRUE(commands_.Shutdown());
  window_.DuringMessages = nullptr;
  EXPECT_FALSE(nestedResult);
  EXPECT_EQ(window_.Closes, 0);
  EXPECT_EQ(commands_.State(), RunState::Idle);
}

// A Stop held up by a disk whose syncs hang: once it has waited (here)
// 20 ms on it, the run log says what for and the label shows it. A close
// meanwhile ends the wait with every buffer written, says what may be lost,
// and the window is closed once the Stop is done; the file holds every word
// the board delivered.
TEST_F(RunCommandsTest, ACloseWhileStopWaitsOnAStalledDiskEndsTheWait) {
  using namespace std::chrono_literals;
  testing_support::FaultEnv disk;
  const testing_support::HangRelease hang([&disk] { disk.ReleaseSyncs(); });
  RunCommands commands(window_, disk,
                       {.SyncInterval = 1ms, .UnsyncedBound = 1h, .WatchPeriod = 1ms, .EndWaitTold = 20ms});
  // From the first sync on: whenever Stop comes, some of the file waits.
  disk.HoldSyncs();
  window_.Format = format::lfRaw;
  window_.Rate = "2000000";
  commands.GoButtonClick();
  ASSERT_TRUE(WaitForWords(100000));
  const auto told = [this](const std::string& start) {
    return std::any_of(window_.Log.begin(), window_.Log.end(), [&](const std::string& l) { return l.starts_with(start); });
  };
  bool closed = false;
  window_.DuringMessages = [&] {
    if (!closed && told("Ending the run waits for the disk: ")) {
      closed = true;
      EXPECT_FALSE(commands.Shutdown());
    }
  };
  commands.StopButtonClick();
  window_.DuringMessages = nullptr;
  EXPECT_EQ(commands.State(), RunState::Idle);
  window_.ProcessMessages();
  EXPECT_TRUE(closed);
  EXPECT_EQ(window_.Closes, 1);
  const auto ended = std::find_if(window_.Log.begin(), window_.Log.end(), [](const std::string& l) {
    return l.starts_with("The wait for the disk was given up after ");
  });
  ASSERT_NE(ended, window_.Log.end());
  EXPECT_TRUE(ended->ends_with(" MB may be lost if the power fails before the system writes it.")) << *ended;
  EXPECT_EQ(window_.Log.back(), "Worker thread exiting with 995.");
  ASSERT_GE(window_.DiskWaitLabels.size(), 2u);
  EXPECT_TRUE(window_.DiskWaitLabels.front().starts_with("Waiting for the disk: ")) << window_.DiskWaitLabels.front();
  EXPECT_EQ(window_.DiskWaitLabels.back(), "");
  EXPECT_EQ(TotalFileBytes(), sim::WordsDelivered() * 4);

  disk.ReleaseSyncs();
  EXPECT_TRUE(testing_support::PollUntil([] { return logging::ReleaseEndedSyncs() == 0; }));
}

// A Stop part-way through a buffer: the words the board had put into it
// reach the file as a last, shorter buffer. The Stop comes as soon as the
// board has sampled 150 words into its first buffer; at 100 words/s that
// buffer would take 77 s to fill, so only a hang could delay the Stop past
// it.
TEST_F(RunCommandsTest, AStopPartWayThroughABufferKeepsItsWords) {
  constexpr std::uint64_t kSampled = 150;
  constexpr std::uint64_t kBufferWords = 7680;
  window_.Format = format::lfRaw;
  window_.Rate = "100";
  commands_.GoButtonClick();
  ASSERT_TRUE(testing_support::PollUntil([] { return sim::WordsSampled(0) >= kSampled; },
                                         testing_support::kHangDeadline, [this] { window_.ProcessMessages(); }));
  commands_.StopButtonClick();
  ExpectIdle();
  EXPECT_GE(sim::WordsDelivered(), kSampled);
  EXPECT_LT(sim::WordsDelivered(), kBufferWords);
  const std::string raw = testing_support::ScratchDirectory::OnlyFileContents();
  ASSERT_EQ(raw.size(), sim::WordsDelivered() * 4);
  for (std::size_t i = 0; i < raw.size() / 4; ++i) {
    std::uint32_t word = 0;
    std::memcpy(&word, raw.data() + 4 * i, 4);
    ASSERT_EQ(format::SampleWord::Channel(word), i % 8) << "word " << i;
  }
}

TEST_F(RunCommandsTest, RunsBackToBackEachKeepTheirFile) {
  window_.Format = format::lfClearAll;
  for (int run = 0; run < 3; ++run) {
    commands_.GoButtonClick();
    commands_.StopButtonClick();
    ExpectIdle();
  }
  EXPECT_EQ(Files().size(), 3u);
}

TEST_F(RunCommandsTest, ChangingChannelsOrFormatDuringARunDoesNotReachIt) {
  window_.Format = format::lfRaw;
  commands_.GoButtonClick();
  window_.Format = 7;
  window_.Channels = "abc";
  commands_.StopButtonClick();
  ExpectIdle();
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_TRUE(Files()[0].string().ends_with(" Raw.bin"));
}

}  // namespace
}  // namespace control
