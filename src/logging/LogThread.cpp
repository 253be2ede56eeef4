#include "logging/LogThread.h"

#include <exception>
#include <string>
#include <utility>

#include "logging/AbandonedSyncs.h"
#include "logging/FormatBuffer.h"
#include "format/LogFormat.h"
#include "format/WallTime.h"
#include "logging/Notifications.h"
#include "logging/OpenLogFile.h"
#include "logging/RunRecord.h"
#include "logging/WhatStopped.h"
#include "format/RunRecordFields.h"
#include "platform/Buffer.h"
#include "platform/FileError.h"
#include "platform/Process.h"

namespace logging {

TLogThread::TLogThread(const TRunSettings& settings, platform::Env& env, const TDiskTimings& timings,
                       const DurabilityWaiver* waiver)
    : Settings(settings), FileEnv(env), Timings(timings), Waiver(waiver) {}

TLogThread::~TLogThread() {
  if (Watch) Watch->EndBegins();
  // The extra count meets the empty queue once every buffer is written,
  // and GetItem's null then ends Execute.
  hItemSem.Release(1);
  TerminateAndWait();
  // Buffers left behind by a writer that ended early are released unwritten
  // (outside the lock: the disk watch still reads the queue).
  std::deque<Received> left;
  {
    platform::MutexLock lock(hItemMutex);
    left.swap(Items);
    QueuedBytes = 0;
  }
  left.clear();
  if (!LogFil) return;
  if (Syncer) {
    // The run is reported finished only after this: the whole file on the
    // disk, or what is not is told.
    const TSyncThread::End end = Syncer->Finish();
    Watch->Finish(end);
    Watch.reset();
    if (Record) Record->WriterEnded(Progress(), end == TSyncThread::End::Durable, end == TSyncThread::End::Abandoned);
    if (end == TSyncThread::End::Abandoned) {
      KeepUntilExit(std::move(Syncer), std::move(LogFil));
      return;
    }
    Syncer.reset();
  } else if (Record) {
    Record->WriterEnded(Progress(), false, false);
  }
  try {
    LogFil->Close();
  } catch (const platform::FileError& e) {
    Log().Say(e.what());
  }
}

void TLogThread::OpenFN(std::string_view Suffix) {
  {
    platform::MutexLock lock(hItemMutex);
    Opened = Clock::now();
  }
  // One reading of the clock names the file and dates its record.
  const platform::WallClockReading named = platform::ReadWallClock();
  OpenLogFile(LogFil, Suffix, Settings.LogFormat, format::WallTime{named.UnixMicroseconds, named.UtcOffsetSeconds}.Local(),
              FileEnv);
  if (!LogFil) return;
  // Before the syncer starts: its first sync of the folder makes both
  // names durable.
  if (Record) Record->Opened(FileEnv, LogFil->Path(), named);
  // Once, as the file is made: no sync keeps such a file over a power cut.
  if (std::string warning = MemoryOnlyWarning(FileEnv, LogFil->Path()); !warning.empty()) {
    Log().Warn(std::move(warning), format::record::kMemoryOnly);
  }
  LogLength = format::HeaderLine(Settings.LogFormat).size();
  Syncer = std::make_unique<TSyncThread>(*LogFil, FileEnv, Log(), Timings.SyncInterval, Timings.UnsyncedBound);
  Syncer->Appended(LogLength, Clock::now());
  const TWriterBacklog& backlog = *this;
  Watch = std::make_unique<TDiskWatch>(backlog, *Syncer, Log(), Timings, Waiver);
  if (Record) Record->Follow(this);
  try {
    Syncer->Start();
    Watch->Start();
  } catch (...) {
    // No thread to be had: nothing is kept durable, so nothing is promised.
    // The record stops looking at the progress before the syncer goes.
    if (Record) Record->Follow(nullptr);
    Watch.reset();
    Syncer.reset();
    throw;
  }
}

void TLogThread::PutItem(SampleBuffer NewItem) {
  std::size_t n = 0;
  {
    platform::MutexLock lock(hItemMutex);
    const Clock::time_point now = Clock::now();
    QueuedBytes += NewItem.Bytes;
    Items.push_back({std::move(NewItem), now});
    n = Items.size();
    ++ReceivedCount;
    ReceivedBytes += Items.back().Buffer.Bytes;
    DeepestSinceLook = std::max(DeepestSinceLook, n);
    LastArrived = now;
  }
  // Ahead of the depth that halts the run, so the run log says why.
  if (n >= kHaltBacklog && Watch && !DiskBlamed && Watch->DiskBehind()) {
    DiskBlamed = true;
    const std::string line = "The disk could not keep the log file durable as fast as the run wrote it.";
    Log().Say(line);
    if (Record) Record->Halt(line, format::record::kHowHaltDisk);
  }
  PostQueueDepth(hDepthWnd, n);
  // After the append, so a count never runs ahead of its buffer.
  hItemSem.Release(1);
}

TLogThread::Received TLogThread::GetItem() {
  {
    platform::MutexLock lock(hItemMutex);
    InHand = false;
  }
  hItemSem.Wait();
  Received item;
  std::size_t n = 0;
  {
    platform::MutexLock lock(hItemMutex);
    if (!Items.empty()) {
      item = std::move(Items.front());
      Items.pop_front();
      n = Items.size();
      QueuedBytes -= item.Buffer.Bytes;
      InHand = true;
      InHandArrived = item.Arrived;
      InHandBytes = item.Buffer.Bytes;
    }
  }
  if (item) PostQueueDepth(hDepthWnd, n);
  return item;
}

TRunProgress TLogThread::Progress() {
  TRunProgress progress;
  {
    platform::MutexLock lock(hItemMutex);
    progress.WordsHanded = ReceivedBytes / 4;
    progress.WordsWritten = WrittenBytes / 4;
    progress.Buffers = ReceivedCount;
    if (ReceivedCount > 0) progress.LastBuffer = LastArrived;
    progress.MaxBacklog = std::exchange(DeepestSinceLook, Items.size());
  }
  if (Syncer) progress.WordsDurable = Syncer->Snapshot().DurableWords;
  return progress;
}

TUnwritten TLogThread::Unwritten() const {
  platform::MutexLock lock(hItemMutex);
  TUnwritten unwritten;
  unwritten.Queued = Items.size();
  unwritten.InHand = InHand ? 1 : 0;
  unwritten.SampleBytes = QueuedBytes + (InHand ? InHandBytes : 0);
  unwritten.OldestArrived = InHand ? InHandArrived : Items.empty() ? Clock::time_point{} : Items.front().Arrived;
  unwritten.Received = ReceivedCount;
  unwritten.Opened = Opened;
  unwritten.LastArrived = LastArrived;
  unwritten.ConvertedSampleBytes = ConvertedSampleBytes;
  unwritten.ConvertedFileBytes = ConvertedFileBytes;
  return unwritten;
}

void TLogThread::Converted(std::uint32_t sampleBytes, std::size_t fileBytes) {
  platform::MutexLock lock(hItemMutex);
  InHand = false;
  ConvertedSampleBytes += sampleBytes;
  ConvertedFileBytes += fileBytes;
}

std::uint64_t TLogThread::Written(std::uint32_t sampleBytes) {
  platform::MutexLock lock(hItemMutex);
  return WrittenBytes += sampleBytes;
}

bool TLogThread::WriteBlock(std::span<const std::uint8_t> block, Clock::time_point arrived,
                            std::uint32_t sampleBytes) {
  if (block.empty() || !Syncer) {
    Converted(sampleBytes, block.size());
    Written(sampleBytes);  // nothing of it to write
    return true;
  }
  // Waits while the disk is behind the bound. After a failed sync nothing
  // more can be promised to the disk; the syncer has reported it and asked
  // for the halt.
  if (!Syncer->KeepWithinBound()) return false;
  // The file's side counts the block from here: before the writer's side
  // lets it go, so that the watch never misses it.
  Syncer->AppendBegins(block.size(), arrived);
  Converted(sampleBytes, block.size());
  try {
    // A failed write leaves the file as it was before the block, so the
    // file never ends in part of a line or part of a buffer.
    LogFil->Append(block);
    LogLength += block.size();
    Syncer->Appended(LogLength, arrived, Written(sampleBytes) / 4);
    return true;
  } catch (const platform::FileError& e) {
    Syncer->AppendFailed();
    Log().Halt(e.what(), format::record::kHowWriteFailed);
    return false;
  } catch (...) {
    Syncer->AppendFailed();  // the file is as it was; Execute tells the rest
    throw;
  }
}

void TLogThread::Execute() {
  FormatState state;
  bool writing = true;
  const std::uint8_t format = Settings.LogFormat;
  while (Received taken = GetItem()) {
    if (format > format::lfClearAll) {
      Log().Say("Invalid log format #" + std::to_string(format) + ".");
      Terminate();
      break;
    }
    // After a failed write buffers are still taken and released, so the
    // depth stays truthful and memory comes back until the halt ends the run.
    if (!writing) continue;
    SampleBuffer& item = taken.Buffer;
    const std::uint32_t sampleBytes = item.Bytes;
    try {
      const std::span<const std::uint8_t> block = FormatBuffer(state, format, item.View());
      // A text block is built apart from the buffer, so the buffer goes back
      // before the disk is waited for; a Raw block is the buffer itself.
      if (format != format::lfRaw) item = SampleBuffer{};
      writing = WriteBlock(block, taken.Arrived, sampleBytes);
    } catch (...) {
      // Anything else that ends the writing (memory running out while a
      // block is built) is told for what it is and halts the run, as a
      // failed write does: left to the thread's end, the queue would only
      // grow until the backlog halt named the wrong cause.
      Log().Halt("The log writer stopped: " + WhatStopped(std::current_exception()) + ".",
                 format::record::kHowWorkerFailed);
      writing = false;
    }
  }
}

}  // namespace logging
