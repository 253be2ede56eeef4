#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "logging/DiskFigures.h"
#include "logging/DiskTimings.h"
#include "logging/DiskWatch.h"
#include "logging/DurabilityWaiver.h"
#include "logging/RunLog.h"
#include "logging/RunProgress.h"
#include "logging/RunSettings.h"
#include "logging/SampleBuffer.h"
#include "logging/SyncThread.h"
#include "platform/Env.h"
#include "platform/Mutex.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace logging {

// The log writer: a thread with a first-in first-out queue of sample
// buffers. Each buffer is converted to the run's format, appended to the
// log file with one write, and released. After every put and every take
// the queue length is posted to hDepthWnd as WM_QUEUEDEPTH.
//
// The owner (the transfer thread) creates it, sets hDepthWnd, calls
// OpenFN, starts it, hands it buffers with PutItem and finally destroys it;
// destruction writes every buffer still queued, in order, before the thread
// ends. The writer's own thread runs Execute and GetItem.
//
// A failed write is reported with the system's reason and the window is
// asked to halt the run (WM_WRITEFAILED): nothing after it could be kept, so
// the board must not run on. Buffers that arrive meanwhile are released.
//
// The file is kept durable behind the writer by a TSyncThread (while the
// disk keeps up, at most a second of what was appended is only in the
// system's cache; the writer waits for a disk that falls behind that), and
// watched by a TDiskWatch, which tells the run log when the disk falls
// behind and what a power cut would then take. Destruction returns once
// the whole file is on the disk, or once the operator has waived that
// (DurabilityWaiver) while it waited on a stalled disk.
class TLogThread : public platform::TThread, private TWriterBacklog, private TRunProgressSource {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::int32_t kMaxQueueCount = 268435455;

  // Created suspended with an empty queue and no file. Keeps its own copy
  // of the run settings (LogFormat and DMADataSize are read from it). The
  // file is created on `env`, which must outlive the writer, kept durable
  // and watched at the pace of `timings` (shorter only in tests). `waiver`,
  // if given, outlives the writer.
  explicit TLogThread(const TRunSettings& settings, platform::Env& env, const TDiskTimings& timings = {},
                      const DurabilityWaiver* waiver = nullptr);
  // Drains the queue into the file, ends the thread, syncs the whole file
  // to the disk and closes it.
  ~TLogThread() override;

  // Receives the depth notifications and the writer's text lines. Set
  // before Start.
  platform::WindowHandle hDepthWnd = 0;
  // The run's record, if it has one: told what the writer says, made
  // beside the file, and given the progress. Outlives the writer. Set
  // before OpenFN.
  TRunRecord* Record = nullptr;

  // Creates the log file named after the local time, `Suffix` and the
  // format, writes its header and starts keeping it durable; no file for
  // the format None. Call before Start. Throws platform::FileError.
  void OpenFN(std::string_view Suffix);

  // Queues a buffer of sample words (from platform::AllocBuffer, any whole
  // number of words); the writer owns it from here on. Owner's thread only.
  void PutItem(SampleBuffer NewItem);

 protected:
  // A buffer as it waits in the queue: when it reached the writer.
  struct Received {
    SampleBuffer Buffer;
    Clock::time_point Arrived;

    explicit operator bool() const noexcept { return static_cast<bool>(Buffer); }
  };

  // The oldest buffer, waiting for one; an empty one once the queue is
  // closed. Writer's thread only.
  Received GetItem();

  void Execute() override;

 private:
  // TWriterBacklog: for the disk watch.
  TUnwritten Unwritten() const override;
  // TRunProgressSource: for the run record.
  TRunProgress Progress() override;

  RunLog Log() const { return RunLog(hDepthWnd, Record); }

  // Appends `block`, converted from `sampleBytes` of a buffer that reached
  // the writer at `arrived`; false once a write has failed (reported then).
  bool WriteBlock(std::span<const std::uint8_t> block, Clock::time_point arrived, std::uint32_t sampleBytes);
  // The buffer in hand is converted into `fileBytes` and from here on the
  // file's side counts it.
  void Converted(std::uint32_t sampleBytes, std::size_t fileBytes);
  // The block of `sampleBytes` is in the file; returns the sample bytes
  // written so far.
  std::uint64_t Written(std::uint32_t sampleBytes);

  const TRunSettings Settings;
  mutable platform::Mutex hItemMutex;
  // One count per queued buffer, plus the one the destructor adds.
  platform::Semaphore hItemSem{0, kMaxQueueCount};
  std::deque<Received> Items GUARDED_BY(hItemMutex);
  std::uint64_t QueuedBytes GUARDED_BY(hItemMutex) = 0;  // the sample bytes in Items
  // What the disk watch reads besides the queue: the buffer taken and not
  // yet handed to the file's side, the buffers received, and the
  // conversion so far.
  bool InHand GUARDED_BY(hItemMutex) = false;
  Clock::time_point InHandArrived GUARDED_BY(hItemMutex);
  std::uint32_t InHandBytes GUARDED_BY(hItemMutex) = 0;
  std::uint64_t ReceivedCount GUARDED_BY(hItemMutex) = 0;
  std::uint64_t ReceivedBytes GUARDED_BY(hItemMutex) = 0;
  std::uint64_t WrittenBytes GUARDED_BY(hItemMutex) = 0;  // sample bytes whose block is in the file
  std::size_t DeepestSinceLook GUARDED_BY(hItemMutex) = 0;  // the queue's, for the record
  Clock::time_point Opened GUARDED_BY(hItemMutex);
  Clock::time_point LastArrived GUARDED_BY(hItemMutex);
  std::uint64_t ConvertedSampleBytes GUARDED_BY(hItemMutex) = 0;
  std::uint64_t ConvertedFileBytes GUARDED_BY(hItemMutex) = 0;

  platform::Env& FileEnv;
  const TDiskTimings Timings;
  const DurabilityWaiver* const Waiver;
  bool DiskBlamed = false;  // the halt backlog was put down to the disk; owner's thread
  // The writer's thread's alone once started, but for the syncer's Sync.
  std::unique_ptr<platform::WritableFile> LogFil;
  std::unique_ptr<TSyncThread> Syncer;  // while LogFil is open
  std::unique_ptr<TDiskWatch> Watch;    // with the syncer
  std::uint64_t LogLength = 0;          // bytes in LogFil; the writer's thread's
};

}  // namespace logging
