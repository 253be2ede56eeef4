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
#include "logging/WhatStopped.h"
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
    if (end == TSyncThread::End::Abandoned) {
      KeepUntilExit(std::move(Syncer), std::move(LogFil));
      return;
    }
    Syncer.reset();
  }
  try {
    LogFil->Close();
  } catch (const platform::FileError& e) {
    PostLogText(hDepthWnd, e.what());
  }
}

void TLogThread::OpenFN(std::string_view Suffix) {
  {
    platform::MutexLock lock(hItemMutex);
    Opened = Clock::now();
  }
  // One reading of the clock: the run's start, to the second in the name.
  const platform::WallClockReading now = platform::ReadWallClock();
  const format::WallTime start{now.UnixMicroseconds, now.UtcOffsetSeconds};
  OpenLogFile(LogFil, Suffix, Settings.LogFormat, start.Local(), FileEnv);
  if (!LogFil) return;
  // Once, as the file is made: no sync keeps such a file over a power cut.
  if (std::string warning = MemoryOnlyWarning(FileEnv, LogFil->Path()); !warning.empty()) {
    PostLogText(hDepthWnd, std::move(warning));
  }
  LogLength = format::HeaderLine(Settings.LogFormat).size();
  Syncer = std::make_unique<TSyncThread>(*LogFil, FileEnv, hDepthWnd, Timings.SyncInterval, Timings.UnsyncedBound);
  Syncer->Appended(LogLength, Clock::now());
  const TWriterBacklog& backlog = *this;
  Watch = std::make_unique<TDiskWatch>(backlog, *Syncer, hDepthWnd, Timings, Waiver);
  try {
    Syncer->Start();
    Watch->Start();
  } catch (...) {
    // No thread to be had: nothing is kept durable, so nothing is promised.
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
    LastArrived = now;
  }
  // Ahead of the depth that halts the run, so the run log says why.
  if (n >= kHaltBacklog && Watch && !DiskBlamed && Watch->DiskBehind()) {
    DiskBlamed = true;
    PostLogText(hDepthWnd, "The disk could not keep the log file durable as fast as the run wrote it.");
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

bool TLogThread::WriteBlock(std::span<const std::uint8_t> block, Clock::time_point arrived,
                            std::uint32_t sampleBytes) {
  if (block.empty() || !Syncer) {
    Converted(sampleBytes, block.size());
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
    Syncer->Appended(LogLength, arrived);
    return true;
  } catch (const platform::FileError& e) {
    Syncer->AppendFailed();
    PostLogText(hDepthWnd, e.what());
    PostWriteFailed(hDepthWnd);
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
      PostLogText(hDepthWnd, "Invalid log format #" + std::to_string(format) + ".");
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
      PostLogText(hDepthWnd, "The log writer stopped: " + WhatStopped(std::current_exception()) + ".");
      PostWriteFailed(hDepthWnd);
      writing = false;
    }
  }
}

}  // namespace logging
