#include "acquisition/DataThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/BoardRegisters.h"
#include "acquisition/DmaCommand.h"
#include "acquisition/Tarnix.h"
#include "format/LogFormat.h"
#include "format/SampleWord.h"
#include "support/NotificationQueue.h"
#include "logging/Notifications.h"
#include "platform/Env.h"
#include "platform/FileError.h"
#include "platform/StatusCodes.h"
#include "sim/SimControl.h"
#include "support/FaultEnv.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "support/TestPlatform.h"

namespace acquisition {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBufferBytes = 2048;
constexpr std::uint32_t kEightChannels = 0xFCEE;  // single-ended, 8 channels

// Every test: a fresh simulated board, a fresh empty current directory and
// a window that collects the thread's notifications.
class DataThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override {
    thread_.reset();
    sim::Reset();
  }

  TDataThread& MakeThread(std::uint8_t format, bool withWindow = true, platform::Env& env = platform::DefaultEnv()) {
    thread_ = std::make_unique<TDataThread>(logging::TRunSettings{0, kBufferBytes, format, kEightChannels}, env);
    if (withWindow) thread_->hDataWnd = window_.Handle();
    thread_->FNSuffix = "1000 Hz @ 1";
    return *thread_;
  }

  // Starts the board streaming, as Go leaves it.
  static void StartStreaming(bool paced, double rate = 1e6) {
    sim::SetPaced(paced);
    ADC_SetRate(0, 0, rate);
    ASSERT_EQ(SendDMACommand(0, kDmaStart), 0u);
    PIO_Out32(0, REG_RUN_ENABLE, RUN_ENABLE_START);
    PIO_Out32(0, REG_ACQ_CONTROL, kEightChannels | ACQ_START_BITS);
  }

  // Runs the thread to its end and collects what it posted.
  void RunToEnd() {
    thread_->Start();
    thread_->WaitFor();
    Collect();
  }

  void Collect() {
    for (const testing_support::Notification& n : window_.TakeAll()) {
      if (n.Msg == logging::WM_LOGTEXT) texts_.push_back(n.Text);
      else if (n.Msg == logging::WM_WRITEFAILED) ++haltRequests_;
      else depths_.push_back(n.Depth);
    }
  }

  static std::vector<fs::path> Files() { return testing_support::ScratchDirectory::Files(); }
  static std::string OnlyFileContents() { return testing_support::ScratchDirectory::OnlyFileContents(); }

  static std::string ExitLine(const std::string& code) { return "Worker thread exiting with " + code + "."; }

  testing_support::ScratchDirectory scratch_;
  const fs::path& dir_ = scratch_.Path();
  testing_support::NotificationQueue window_;
  std::unique_ptr<TDataThread> thread_;
  std::vector<std::string> texts_;
  std::vector<std::intptr_t> depths_;
  int haltRequests_ = 0;
};

TEST_F(DataThreadTest, RefusedDeviceHandleGivesOneLineAndNothingElse) {
  const struct { std::uint32_t status; const char* line; } cases[] = {
      {5, "Error 5 getting device handle."},
      {0x80000005u, "Error -2147483643 getting device handle."},
  };
  for (const auto& c : cases) {
    sim::ScriptDeviceHandleStatus(c.status);
    texts_.clear();
    depths_.clear();
    TDataThread& thread = MakeThread(format::lfClearAll);
    RunToEnd();
    EXPECT_TRUE(thread.bDone());
    EXPECT_EQ(thread.ReturnValue(), static_cast<std::int32_t>(c.status));
    EXPECT_EQ(texts_, std::vector<std::string>{c.line});
    EXPECT_TRUE(depths_.empty());
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(DataThreadTest, StopBeforeTheFirstPassStillOpensTheFileAndQueuesOneRequest) {
  TDataThread& thread = MakeThread(format::lfClearAll);
  thread.Terminate();
  RunToEnd();
  EXPECT_TRUE(thread.bDone());
  EXPECT_EQ(thread.ReturnValue(), 995);
  EXPECT_EQ(texts_, std::vector<std::string>{ExitLine("995")});
  EXPECT_EQ(depths_, std::vector<std::intptr_t>{0});
  EXPECT_EQ(OnlyFileContents(), format::HeaderLine(format::lfClearAll));
  int queued = 0;
  for (const std::string& call : sim::CallRecord()) queued += call.starts_with("PIO_DMAPiongIn(");
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
}

TEST_F(DataThreadTest, StopWithFourPendingWritesTheOneThatCompletedAndReleasesTheRest) {
  TDataThread& thread = MakeThread(format::lfRaw);
  sim::HoldCompletions(true);
  thread.Start();
  ASSERT_TRUE(sim::WaitForOutstanding(4, testing_support::kHangDeadline));
  ASSERT_TRUE(sim::CompleteOldest(sim::Completion::Filled()));
  ASSERT_TRUE(sim::WaitForOutstanding(4, testing_support::kHangDeadline));  // re-armed with a fresh buffer
  // Stop as the Stop command does: the board's stop completes what is outstanding.
  thread.Terminate();
  EXPECT_EQ(SendDMACommand(0, kDmaStop), 0u);
  thread.WaitFor();
  Collect();
  EXPECT_EQ(thread.ReturnValue(), 995);
  EXPECT_EQ(texts_, std::vector<std::string>{ExitLine("995")});
  EXPECT_EQ(depths_, (std::vector<std::intptr_t>{1, 0, 0}));
  EXPECT_EQ(OnlyFileContents().size(), kBufferBytes);
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
}

// Stop right after Go on a busy machine: the board was stopped before the
// thread had queued anything, so its four requests can never complete. The
// stop request cancels them, and the thread ends as on any stop.
TEST_F(DataThreadTest, RequestsQueuedAfterTheBoardsStopDoNotHoldTheStopUp) {
  ASSERT_EQ(SendDMACommand(0, kDmaStop), 0u);
  TDataThread& thread = MakeThread(format::lfRaw);
  thread.Start();
  ASSERT_TRUE(sim::WaitForOutstanding(4, testing_support::kHangDeadline));
  thread.TerminateAfterBoardStop();
  ASSERT_TRUE(testing_support::PollUntil([&] { return thread.bDone(); })) << "the stop never ended the thread";
  Collect();
  EXPECT_EQ(thread.ReturnValue(), 995);
  EXPECT_EQ(texts_, std::vector<std::string>{ExitLine("995")});
  EXPECT_EQ(OnlyFileContents(), "");
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
}

TEST_F(DataThreadTest, CompletionStatusesDecideTheRun) {
  const struct {
    const char* name;
    std::vector<sim::Completion> completions;  // of requests 1, 2, ...
    const char* exitCode;
    std::size_t buffersWritten;
  } cases[] = {
      {"18 and 757 are written like success", {sim::Completion::Filled18(), sim::Completion::Filled757(), sim::Completion::Error(1234)}, "1234", 2},
      {"a failed wait with no code is 31", {sim::Completion::Filled(), sim::Completion::WaitFailedNoCode()}, "31", 1},
      {"a code with the top bit set is negative", {sim::Completion::Error(0xC0000001u)}, "-1073741823", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.completions.back().Status > 0xFFFFu && !testing_support::kFullWidthCompletionCodes) continue;
    sim::Reset();
    for (const auto& file : Files()) fs::remove(file);
    texts_.clear();
    for (std::size_t i = 0; i < c.completions.size(); ++i) sim::ScriptCompletion(i + 1, c.completions[i]);
    StartStreaming(false);
    MakeThread(format::lfRaw);
    RunToEnd();
    EXPECT_EQ(texts_, std::vector<std::string>{ExitLine(c.exitCode)});
    EXPECT_EQ(OnlyFileContents().size(), c.buffersWritten * kBufferBytes);
    EXPECT_EQ(depths_.back(), 0);
    EXPECT_EQ(sim::OutstandingRequests(), 0u);  // the rest were cancelled and collected
  }
}

TEST_F(DataThreadTest, RefusedQueueingEndsTheRunWithItsCode) {
  sim::ScriptQueueStatus(3, 1167);
  TDataThread& thread = MakeThread(format::lfAllChannels);
  RunToEnd();
  EXPECT_EQ(thread.ReturnValue(), 1167);
  EXPECT_EQ(texts_, std::vector<std::string>{ExitLine("1167")});
  EXPECT_EQ(OnlyFileContents(), format::HeaderLine(format::lfAllChannels));
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
}

TEST_F(DataThreadTest, NoWindowMeansNoTextLines) {
  testing_support::NotificationQueue bystander;
  sim::ScriptCompletion(1, sim::Completion::Error(77));
  StartStreaming(false);
  TDataThread& thread = MakeThread(format::lfRaw, false);
  RunToEnd();
  EXPECT_TRUE(thread.bDone());
  EXPECT_EQ(thread.ReturnValue(), 77);
  EXPECT_TRUE(bystander.TakeAll().empty());
  EXPECT_TRUE(texts_.empty());
}

TEST_F(DataThreadTest, LogFileThatCannotBeCreatedEndsTheRunWithAClearLine) {
  // The system's own code and wording for a missing folder, as creating a
  // file there gives them.
  std::uint32_t missingFolderCode = 0;
  std::string missingFolderReason;
  try {
    (void)platform::DefaultEnv().CreateNew("no such dir/probe");
  } catch (const platform::FileError& e) {
    missingFolderCode = e.Code();
    const std::string message = e.what();
    missingFolderReason = message.substr(message.rfind("\". ") + 3);
  }
  ASSERT_NE(missingFolderCode, 0u);
  ASSERT_FALSE(missingFolderReason.empty());

  TDataThread& thread = MakeThread(format::lfRaw);
  thread.FNSuffix = "no such dir/x";
  RunToEnd();
  EXPECT_TRUE(thread.bDone());
  ASSERT_EQ(texts_.size(), 2u);
  EXPECT_EQ(texts_[0].rfind("Cannot create file \"", 0), 0u) << texts_[0];
  EXPECT_NE(texts_[0].find(dir_.string()), std::string::npos) << texts_[0];
  EXPECT_NE(texts_[0].find("no such dir/x Raw.bin\". " + missingFolderReason), std::string::npos) << texts_[0];
  EXPECT_EQ(texts_[1], ExitLine(std::to_string(missingFolderCode)));
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
}

// An error that is not a status (thrown by the environment or a library)
// still ends the run as a failed one does: it is told for what it was, the
// window is asked to halt the run, and the thread cleans up and says its
// code, where it used to end silently with its requests left outstanding.
TEST_F(DataThreadTest, AnErrorThatStopsTheThreadIsToldAndHaltsTheRun) {
  testing_support::FaultEnv env;
  env.ThrowAtCreate(std::make_exception_ptr(std::runtime_error("the environment broke")));
  TDataThread& thread = MakeThread(format::lfRaw, true, env);
  RunToEnd();
  EXPECT_TRUE(thread.bDone());
  EXPECT_EQ(texts_, (std::vector<std::string>{"The transfer thread stopped: the environment broke.",
                                              ExitLine(std::to_string(platform::kStatusInternalError))}));
  EXPECT_EQ(haltRequests_, 1);
  EXPECT_EQ(thread.ReturnValue(), static_cast<std::int32_t>(platform::kStatusInternalError));
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
  EXPECT_TRUE(Files().empty());
}

TEST_F(DataThreadTest, DestroyingAStrandedRunEndsItEvenIfTheBoardNeverCompletes) {
  sim::HoldCompletions(true);
  TDataThread& thread = MakeThread(format::lfRaw);
  thread.Start();
  ASSERT_TRUE(sim::WaitForOutstanding(4, testing_support::kHangDeadline));
  thread_.reset();  // as Go frees a stranded run: must not hang
  Collect();
  EXPECT_EQ(texts_, std::vector<std::string>{ExitLine("995")});
  EXPECT_EQ(sim::OutstandingRequests(), 0u);
  (void)thread;
}

// A paced run at a high rate: every buffer the board filled is in the file,
// once, in order. An invalid word injected every 1000 positions carries its
// position, so a lost, repeated or reordered buffer shows.
TEST_F(DataThreadTest, PacedRunWritesTheWholeStreamInOrder) {
  constexpr std::uint64_t kSpacing = 1000;
  for (std::uint64_t k = 0; k < 3000; ++k) sim::InjectInvalidWord(k * kSpacing, 0x80000000u | static_cast<std::uint32_t>(k));
  StartStreaming(true, 2e6);
  TDataThread& thread = MakeThread(format::lfRaw);
  thread.Start();
  ASSERT_TRUE(testing_support::PollUntil([] { return sim::WordsDelivered() >= 1'000'000; }));
  // Stop as the Stop command does: the board first (what it filled comes
  // ahead of what the stop aborts), then the thread.
  PIO_Out32(0, REG_RUN_ENABLE, 0);
  EXPECT_EQ(SendDMACommand(0, kDmaStop), 0u);
  thread.Terminate();
  thread.WaitFor();
  Collect();
  EXPECT_EQ(texts_, std::vector<std::string>{ExitLine("995")});

  const std::string file = OnlyFileContents();
  // Whole buffers, then the part of the one the stop cut short.
  ASSERT_EQ(file.size() % 4, 0u);
  const std::size_t words = file.size() / 4;
  EXPECT_EQ(words, sim::WordsDelivered());
  EXPECT_GE(words, 1'000'000u);
  for (std::size_t i = 0; i < words; ++i) {
    std::uint32_t word;
    std::memcpy(&word, file.data() + 4 * i, 4);
    const bool invalid = format::SampleWord::IsInvalid(word);
    ASSERT_EQ(invalid, i % kSpacing == 0) << "position " << i;
    if (invalid) {
      ASSERT_EQ(format::SampleWord::InvalidPayload(word), i / kSpacing) << "position " << i;
    }
  }
}

}  // namespace
}  // namespace acquisition
