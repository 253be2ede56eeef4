// A disk that stalls the writer, in a sync or in a write: told during the
// run from apart from the writer, the halt put down to it, and at the
// run's end a wait that is told and can be left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "format/LogFormat.h"
#include "logging/AbandonedSyncs.h"
#include "logging/DurabilityWaiver.h"
#include "logging/LogThread.h"
#include "logging/Notifications.h"
#include "support/FaultEnv.h"
#include "support/HangRelease.h"
#include "support/NotificationQueue.h"
#include "support/PacedRecording.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"

namespace logging {
namespace {

using namespace std::chrono_literals;
using testing_support::FaultEnv;
using testing_support::Notification;
using testing_support::paced_recording::kBufferBytes;
using testing_support::paced_recording::ScanBuffer;

enum class Hold { Syncs, Writes };

const char* Name(Hold hold) { return hold == Hold::Syncs ? "syncs held" : "writes held"; }

void HoldOn(FaultEnv& disk, Hold hold) {
  if (hold == Hold::Syncs) disk.HoldSyncs();
  else disk.HoldWrites();
}

void Release(FaultEnv& disk, Hold hold) {
  if (hold == Hold::Syncs) disk.ReleaseSyncs();
  else disk.ReleaseWrites();
}

class StalledDiskTest : public ::testing::Test {
 protected:
  // A Raw writer (no header: nothing is appended before the first buffer)
  // on a fresh disk, opened but not started.
  std::unique_ptr<TLogThread> MakeWriter(const TDiskTimings& timings, const DurabilityWaiver* waiver = nullptr) {
    disk_ = std::make_unique<FaultEnv>();
    window_.TakeAll();
    auto writer = std::make_unique<TLogThread>(TRunSettings{0, kBufferBytes, format::lfRaw, 0}, *disk_, timings, waiver);
    writer->hDepthWnd = window_.Handle();
    writer->OpenFN("100 Hz @ 1");
    return writer;
  }

  // The next line the writer's side posts; the labels on the way are kept.
  std::string NextLine() {
    for (;;) {
      const auto n = window_.Take(testing_support::kHangDeadline);
      if (!n) return "(no line came)";
      if (n->Msg == WM_LOGTEXT) return n->Text;
      if (n->Msg == WM_DEPTHTEXT) labels_.push_back(n->Text);
    }
  }

  std::vector<std::string> LinesLeft() {
    std::vector<std::string> lines;
    for (const Notification& n : window_.TakeAll()) {
      if (n.Msg == WM_LOGTEXT) lines.push_back(n.Text);
      if (n.Msg == WM_DEPTHTEXT) labels_.push_back(n.Text);
    }
    return lines;
  }

  testing_support::ScratchDirectory scratch_;
  testing_support::NotificationQueue window_;
  std::unique_ptr<FaultEnv> disk_;
  std::vector<std::string> labels_;
};

// A disk that holds the writer back: once it has held the oldest byte it
// has longer than the bound, the run log is told, though the writer itself
// may be stuck in the write; with what is not on the disk, the buffers
// still in the queue counted, and what a power cut would take. The queue
// then grows to the halt, which is put down to the disk ahead of the
// halt's depth. Nothing is lost: at the end all is durable.
TEST_F(StalledDiskTest, ADiskThatHoldsTheWriterBackIsToldAndTheHaltPutDownToIt) {
  constexpr std::uint32_t kFirst = 100;  // 409600 bytes: 0.5 MB
  for (const Hold hold : {Hold::Syncs, Hold::Writes}) {
    SCOPED_TRACE(Name(hold));
    // Before the writer: an assertion that ends the case early leaves the
    // writer's end to wait for the disk, which this lets go.
    const testing_support::HangRelease hang([this, hold] { Release(*disk_, hold); });
    auto writer = MakeWriter({.SyncInterval = 1ms, .UnsyncedBound = 20ms, .WatchPeriod = 1ms});
    HoldOn(*disk_, hold);
    // Queued before the writer starts, so that all of them wait when the
    // disk is found behind.
    std::uint32_t put = 0;
    while (put < kFirst) writer->PutItem(ScanBuffer(put++));
    writer->Start();
    const std::string told = NextLine();
    const std::string expected = hold == Hold::Writes
                                     ? "The disk is not keeping up: 0.5 MB of the log file is not on the disk yet "
                                       "(100 buffers still to write), and the write in progress has taken "
                                     : "The disk is not keeping up: 0.5 MB of the log file is not on the disk yet";
    EXPECT_TRUE(told.starts_with(expected)) << told;
    EXPECT_NE(told.find(". Until the disk catches up, a power cut would take up to "), std::string::npos) << told;
    EXPECT_TRUE(told.ends_with(" now, more as the backlog grows toward the halt at 256 buffers.")) << told;

    // Past the halt's depth even with all of the first ones written.
    while (put < kFirst + kHaltBacklog + 10) writer->PutItem(ScanBuffer(put++));
    std::vector<Notification> after = window_.TakeAll();
    const auto blamed = std::find_if(after.begin(), after.end(), [](const Notification& n) { return n.Msg == WM_LOGTEXT; });
    const auto halting = std::find_if(after.begin(), after.end(), [](const Notification& n) {
      return n.Msg == WM_QUEUEDEPTH && n.Depth >= static_cast<std::intptr_t>(kHaltBacklog);
    });
    ASSERT_NE(blamed, after.end());
    EXPECT_EQ(blamed->Text, "The disk could not keep the log file durable as fast as the run wrote it.");
    EXPECT_LT(blamed - after.begin(), halting - after.begin()) << "the disk is named only after the halt's depth";

    Release(*disk_, hold);
    writer.reset();
    const auto record = disk_->Files().at(0);
    EXPECT_EQ(record.Appended, std::uint64_t{put} * kBufferBytes);
    EXPECT_EQ(record.Synced, record.Appended);
  }
}

// The run's end held by a stalled disk: once it has waited (here) 20 ms on
// it, the run log says what for and the label shows the figures; the wait's
// end is told with how long it took. The disk catching up leaves all
// durable. Waiving durability ends the wait once every buffer is written
// (a write that hangs is waited for, and said to be): the sync that hangs is
// left to itself, and what may be lost is told.
TEST_F(StalledDiskTest, AnEndThatWaitsOnAStalledDiskIsToldAndCanBeLeft) {
  constexpr std::uint32_t kBuffers = 8;  // 32768 bytes: 0.1 MB
  const struct {
    Hold hold;
    bool waive;
    const char* inProgress;  // how the wait line names what it waits for
  } cases[] = {
      {Hold::Syncs, false, "the sync in progress has taken "},
      {Hold::Syncs, true, "the sync in progress has taken "},
      {Hold::Writes, false, "(8 buffers still to write), and the write in progress has taken "},
      {Hold::Writes, true, "(8 buffers still to write), and the write in progress has taken "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.hold)) + (c.waive ? ", durability waived" : ", the disk catching up"));
    DurabilityWaiver waiver;
    // No bound during the run: only the end waits.
    auto writer = MakeWriter({.SyncInterval = 1ms, .UnsyncedBound = 1h, .WatchPeriod = 1ms, .EndWaitTold = 20ms},
                             &waiver);
    labels_.clear();
    const testing_support::HangRelease hang([this] {
      disk_->ReleaseSyncs();
      disk_->ReleaseWrites();
    });
    HoldOn(*disk_, c.hold);
    writer->Start();
    for (std::uint32_t b = 0; b < kBuffers; ++b) writer->PutItem(ScanBuffer(b));
    std::thread ending([&writer] { writer.reset(); });

    const std::string wait = NextLine();
    EXPECT_TRUE(wait.starts_with("Ending the run waits for the disk: 0.1 MB of the log file is not on the disk yet"))
        << wait;
    EXPECT_NE(wait.find(c.inProgress), std::string::npos) << wait;
    EXPECT_TRUE(wait.ends_with(". Closing the window ends the wait once every buffer is written; what the disk "
                               "does not have by then may be lost if the power fails."))
        << wait;
    if (c.waive) {
      waiver.Waive();
      if (c.hold == Hold::Writes) {
        const std::string writes = NextLine();
        EXPECT_TRUE(writes.starts_with("Closing still waits for 8 buffers to be written to the system (the write in "
                                       "progress has taken "))
            << writes;
        EXPECT_TRUE(writes.ends_with(", but no longer for the disk to make them durable.")) << writes;
        disk_->ReleaseWrites();
      }
    } else {
      Release(*disk_, c.hold);
    }
    ending.join();

    const std::vector<std::string> left = LinesLeft();
    ASSERT_EQ(left.size(), 1u);
    const std::string& ended = left[0];
    EXPECT_TRUE(ended.starts_with(c.waive ? "The wait for the disk was given up after " : "The wait for the disk ended after "))
        << ended;
    EXPECT_TRUE(ended.ends_with(c.waive ? ": 0.1 MB may be lost if the power fails before the system writes it."
                                        : ": the whole log file is on the disk."))
        << ended;
    ASSERT_GE(labels_.size(), 2u);
    EXPECT_TRUE(labels_.front().starts_with(c.hold == Hold::Writes ? "Waiting for the disk: 0.1 MB, 8 buffers"
                                                                   : "Waiting for the disk: 0.1 MB"))
        << labels_.front();
    EXPECT_EQ(labels_.back(), "") << "the label is given back to the backlog";

    // Every buffer received is in the file, durable or not.
    const auto record = disk_->Files().at(0);
    EXPECT_EQ(record.Appended, std::uint64_t{kBuffers} * kBufferBytes);
    if (c.waive) {
      EXPECT_EQ(record.Synced, 0u);
      disk_->ReleaseSyncs();
      EXPECT_TRUE(testing_support::PollUntil([] { return ReleaseEndedSyncs() == 0; }));
    } else {
      EXPECT_EQ(record.Synced, record.Appended);
    }
  }
}

}  // namespace
}  // namespace logging
