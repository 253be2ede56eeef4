#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <new>
#include <exception>
#include <string>
#include <vector>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "logging/LogThread.h"
#include "logging/Notifications.h"
#include "platform/Buffer.h"
#include "platform/FileError.h"
#include "support/FaultEnv.h"
#include "support/NotificationQueue.h"
#include "support/PacedRecording.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "support/SystemWording.h"
#include "support/TestPlatform.h"

namespace logging {
namespace {

using testing_support::CutTail;
using testing_support::FaultEnv;
using Files = std::vector<FaultEnv::FileRecord>;

using namespace testing_support::paced_recording;

constexpr std::uint32_t kBuffers = 12;

constexpr const char* kFormatNames[] = {"None", "Raw", "Single Sample", "All Channels", "Clear All"};

enum class CutAt { MidBuffer, DuringSync, JustAfterSync, AfterStop };

const char* Name(CutAt at) {
  switch (at) {
    case CutAt::MidBuffer: return "mid-buffer";
    case CutAt::DuringSync: return "during a sync";
    case CutAt::JustAfterSync: return "just after a sync";
    case CutAt::AfterStop: return "after the end";
  }
  return "?";
}

const char* Name(CutTail tail) {
  switch (tail) {
    case CutTail::Drop: return "unsynced bytes dropped";
    case CutTail::KeepSome: return "some unsynced bytes kept";
    case CutTail::ZeroFill: return "unsynced bytes zero-filled";
  }
  return "?";
}

class PowerCutTest : public ::testing::Test {
 protected:
  std::unique_ptr<TLogThread> MakeWriter(std::uint8_t format, std::chrono::milliseconds interval,
                                         std::chrono::milliseconds bound = TSyncThread::kMaxUnsyncedTime) {
    auto writer = std::make_unique<TLogThread>(TRunSettings{0, kBufferBytes, format, 0}, *fs_,
                                               TDiskTimings{.SyncInterval = interval, .UnsyncedBound = bound});
    writer->hDepthWnd = window_.Handle();
    writer->OpenFN("100 Hz @ 1");
    writer->Start();
    return writer;
  }

  // The run-log lines posted so far.
  std::vector<std::string> TakeTexts() {
    std::vector<std::string> texts;
    for (const auto& n : window_.TakeAll()) {
      if (n.Msg == WM_LOGTEXT) texts.push_back(n.Text);
    }
    return texts;
  }

  // The run-log lines of a run that asks for the halt once: those up to
  // WM_WRITEFAILED, then the rest, with buffer `next` handed over after the
  // halt and the writer ended.
  std::vector<std::string> TextsOfAHaltedRun(std::unique_ptr<TLogThread>& writer, std::uint32_t next) {
    std::vector<std::string> texts;
    for (bool halted = false; !halted;) {
      const auto n = window_.Take(testing_support::kHangDeadline);
      if (!n) {
        ADD_FAILURE() << "no WM_WRITEFAILED";
        return texts;
      }
      if (n->Msg == WM_LOGTEXT) texts.push_back(n->Text);
      halted = n->Msg == WM_WRITEFAILED;
    }
    writer->PutItem(ScanBuffer(next));
    writer.reset();
    for (const auto& n : window_.TakeAll()) {
      if (n.Msg == WM_LOGTEXT) texts.push_back(n.Text);
      EXPECT_NE(n.Msg, WM_WRITEFAILED) << "the halt asked for twice";
    }
    return texts;
  }

  testing_support::ScratchDirectory scratch_;
  testing_support::NotificationQueue window_;
  std::unique_ptr<FaultEnv> fs_ = std::make_unique<FaultEnv>();
};

// Every cut leaves a prefix of what the run wrote; what a cut during the run
// takes is no more than the block being written or synced at that moment
// (the writer syncs each block here, as it does within the bound on a
// schedule); after the end nothing at all is lost.
TEST_F(PowerCutTest, WhatACutLeavesIsAPrefixShortOfAtMostTheBlockInFlight) {
  constexpr std::uint32_t kCutBuffer = 5;  // the cut comes while buffer 5 is written or synced
  for (const std::uint8_t format : {format::lfRaw, format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    const WholeRun run = ExpectedRun(format, kBuffers);
    const std::uint64_t before = run.BlockEnds[kCutBuffer - 1];
    const unsigned cutBufferSync = SyncOfBuffer(format, kCutBuffer);
    for (const CutAt at : {CutAt::MidBuffer, CutAt::DuringSync, CutAt::JustAfterSync, CutAt::AfterStop}) {
      for (const CutTail tail : {CutTail::Drop, CutTail::KeepSome, CutTail::ZeroFill}) {
        SCOPED_TRACE(std::string(kFormatNames[format]) + ", cut " + Name(at) + ", " + Name(tail));
        testing_support::ScratchDirectory::RemoveFiles();
        fs_ = std::make_unique<FaultEnv>();
        switch (at) {
          case CutAt::MidBuffer: fs_->CutPowerAtByte(before + (run.BlockEnds[kCutBuffer] - before) / 2 + 1); break;
          case CutAt::DuringSync: fs_->CutPowerDuringSync(cutBufferSync); break;
          case CutAt::JustAfterSync: fs_->CutPowerAfterSync(cutBufferSync); break;
          case CutAt::AfterStop: break;
        }
        std::string failure;
        ASSERT_TRUE(RecordPaced(*fs_, format, kBuffers, window_.Handle(), failure)) << failure;
        if (at == CutAt::AfterStop) fs_->CutPowerNow();
        const auto record = fs_->Files().at(0);
        ASSERT_TRUE(record.FolderSynced) << "the file's name was never made durable";
        fs_->ApplyCut(tail, 1000u * static_cast<unsigned>(at) + format);

        const std::string kept = testing_support::ScratchDirectory::OnlyFileContents();
        const auto synced = static_cast<std::size_t>(record.Synced);
        switch (at) {
          case CutAt::MidBuffer:
          case CutAt::DuringSync: EXPECT_EQ(synced, before); break;
          case CutAt::JustAfterSync: EXPECT_EQ(synced, run.BlockEnds[kCutBuffer]); break;
          case CutAt::AfterStop: EXPECT_EQ(kept, run.Bytes); break;
        }
        ASSERT_GE(kept.size(), synced);
        EXPECT_EQ(kept.substr(0, synced), run.Bytes.substr(0, synced));
        const std::string tailBytes = kept.substr(synced);
        if (tail == CutTail::Drop) {
          EXPECT_EQ(tailBytes, "");
        } else if (tail == CutTail::KeepSome) {
          EXPECT_EQ(tailBytes, run.Bytes.substr(synced, tailBytes.size()));
        } else {
          EXPECT_EQ(tailBytes, std::string(tailBytes.size(), '\0'));
        }
        window_.TakeAll();
      }
    }
  }
}

// On its own schedule, with nothing more handed over and no end of the run,
// each block reaches the disk: the sync thread waits neither for more data
// nor for the end. How soon, against TSyncThread::kMaxUnsyncedTime, is
// measured in sync_bench.
TEST_F(PowerCutTest, ABlockHandedOverBecomesDurableWhileTheRunGoesOn) {
  auto writer = MakeWriter(format::lfRaw, TSyncThread::kSyncInterval);
  for (std::uint32_t b = 0; b < 3; ++b) {
    writer->PutItem(ScanBuffer(b));
    const std::uint64_t end = std::uint64_t{b + 1} * kBufferBytes;
    ASSERT_TRUE(fs_->WaitUntil([&](const Files& f) { return f[0].Synced >= end; })) << "buffer " << b;
  }
  EXPECT_TRUE(fs_->Files().at(0).FolderSynced);
}

// Something other than the system's refusal that ends a write (memory
// running out while a block is built or written) is told for what it was
// and halts the run as a failed write does; the file keeps every block
// before it, and nothing after.
TEST_F(PowerCutTest, AnErrorThatStopsTheWriterIsToldForWhatItWasAndHaltsTheRun) {
  const WholeRun run = ExpectedRun(format::lfRaw, 1);
  const struct {
    const char* Name;
    std::exception_ptr Error;
    std::string Told;
  } cases[] = {
      {"out of memory", std::make_exception_ptr(std::bad_alloc()), "The log writer stopped: out of memory."},
      {"another error", std::make_exception_ptr(std::runtime_error("the block could not be built")),
       "The log writer stopped: the block could not be built."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    testing_support::ScratchDirectory::RemoveFiles();
    fs_ = std::make_unique<FaultEnv>();
    fs_->ThrowAtAppend(2, c.Error);  // Raw has no header: the second buffer's
    auto writer = MakeWriter(format::lfRaw, std::chrono::milliseconds(0));
    writer->PutItem(ScanBuffer(0));
    writer->PutItem(ScanBuffer(1));
    EXPECT_EQ(TextsOfAHaltedRun(writer, 2), std::vector<std::string>{c.Told});
    EXPECT_EQ(testing_support::ScratchDirectory::OnlyFileContents(), run.Bytes);
  }
}

// A refused sync is reported as a failed write is, and the run is asked to
// halt: what follows could not be promised to the disk.
TEST_F(PowerCutTest, ARefusedSyncIsReportedAndHaltsTheRun) {
  fs_->RefuseSync(1, testing_support::IoErrorCode());  // Raw: no header, the first buffer's
  auto writer = MakeWriter(format::lfRaw, std::chrono::milliseconds(0));
  writer->PutItem(ScanBuffer(0));
  const std::vector<std::string> texts = TextsOfAHaltedRun(writer, 1);
  const auto record = fs_->Files().at(0);
  const std::string expected = platform::IoError(testing_support::IoErrorCode(), "syncing", record.Path).what();
  ASSERT_EQ(texts, std::vector<std::string>{expected});
  EXPECT_EQ(record.Appended, kBufferBytes) << "nothing is appended after a refused sync";
}

// A file system that keeps its files in memory loses the whole file at a
// power cut, whatever the syncs do: the run log says so once, as the file is
// made; a file on a disk gives no such line.
TEST_F(PowerCutTest, ALogFileKeptInMemoryOnlyIsToldOnceAsItIsMade) {
  const struct {
    const char* kind;
    std::vector<std::string> texts;
  } cases[] = {
      {"", {}},
      {"tmpfs",
       {"The log file is in memory only (tmpfs): a power cut, or any restart of the machine, takes all of it, not "
        "just the last second."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.kind ? c.kind : "on a disk");
    testing_support::ScratchDirectory::RemoveFiles();
    fs_ = std::make_unique<FaultEnv>();
    if (*c.kind) fs_->KeepFilesInMemory(c.kind);
    auto writer = MakeWriter(format::lfRaw, std::chrono::milliseconds(1));
    for (std::uint32_t b = 0; b < 3; ++b) writer->PutItem(ScanBuffer(b));
    writer.reset();
    EXPECT_EQ(TakeTexts(), c.texts);
  }
}

// Another program's cut of the log file (`: > FILE`, a truncate) takes what
// the file held: the next sync finds the file shorter than all appended,
// says how much is lost and asks for the halt, as for a deleted file. The
// file stays as the cut left it, followed by what came after.
TEST_F(PowerCutTest, ALogFileCutShortByAnotherProgramIsToldWithWhatItLostAndHaltsTheRun) {
  if (!testing_support::kOpenLogFilesCanBeCut) GTEST_SKIP() << "Windows lets no other program cut a log file";
  const WholeRun run = ExpectedRun(format::lfRaw, 3);
  for (const std::size_t cutTo : {std::size_t{0}, std::size_t{1000}}) {
    SCOPED_TRACE("cut to " + std::to_string(cutTo) + " bytes");
    testing_support::ScratchDirectory::RemoveFiles();
    fs_ = std::make_unique<FaultEnv>();
    fs_->CutShortAt(kBufferBytes, cutTo);  // after the first buffer
    auto writer = MakeWriter(format::lfRaw, std::chrono::milliseconds(0));
    writer->PutItem(ScanBuffer(0));
    writer->PutItem(ScanBuffer(1));
    const std::vector<std::string> texts = TextsOfAHaltedRun(writer, 2);
    const std::string path = fs_->Files().at(0).Path;
    EXPECT_EQ(texts, std::vector<std::string>{"The log file \"" + path + "\" was cut short by another program: " +
                                              std::to_string(kBufferBytes - cutTo) + " bytes of it are lost."});
    EXPECT_EQ(testing_support::ScratchDirectory::OnlyFileContents(),
              run.Bytes.substr(0, cutTo) + run.Bytes.substr(kBufferBytes, kBufferBytes))
        << "nothing is appended after the halt, and no hole stands for what was cut off";
  }
}

// A cut made once all was durable, with nothing appended after it, has no
// later sync to find it: the run's end still looks, and tells it.
TEST_F(PowerCutTest, ALogFileCutShortAfterItsLastSyncIsToldAtTheEnd) {
  if (!testing_support::kOpenLogFilesCanBeCut) GTEST_SKIP() << "Windows lets no other program cut a log file";
  auto writer = MakeWriter(format::lfRaw, std::chrono::milliseconds(0));
  writer->PutItem(ScanBuffer(0));
  writer->PutItem(ScanBuffer(1));
  ASSERT_TRUE(fs_->WaitUntil([](const Files& f) { return f[0].Synced == 2 * kBufferBytes; }));
  const std::string path = fs_->Files().at(0).Path;
  std::filesystem::resize_file(path, 10);
  writer.reset();
  EXPECT_EQ(TakeTexts(), std::vector<std::string>{"The log file \"" + path + "\" was cut short by another program: " +
                                                  std::to_string(2 * kBufferBytes - 10) + " bytes of it are lost."});
}

// A disk that keeps up is never waited for or told about.
TEST_F(PowerCutTest, ADiskThatKeepsUpIsNeitherToldNorWaitedFor) {
  auto writer = MakeWriter(format::lfRaw, std::chrono::milliseconds(1));
  for (std::uint32_t b = 0; b < kBuffers; ++b) writer->PutItem(ScanBuffer(b));
  writer.reset();
  for (const auto& n : window_.TakeAll()) EXPECT_NE(n.Msg, WM_LOGTEXT) << n.Text;
  EXPECT_EQ(fs_->Files().at(0).Synced, std::uint64_t{kBuffers} * kBufferBytes);
}

}  // namespace
}  // namespace logging
