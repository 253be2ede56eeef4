#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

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
// The file is kept durable behind the writer by a TSyncThread: at most a
// second of what was handed over is ever only in the system's cache (the
// writer waits for a disk that falls behind that, and says so), and
// destruction returns only once the whole file is on the disk.
class TLogThread : public platform::TThread {
 public:
  static constexpr std::int32_t kMaxQueueCount = 268435455;

  // Created suspended with an empty queue and no file. Keeps its own copy
  // of the run settings (LogFormat and DMADataSize are read from it). The
  // file is created on `env`, which must outlive the writer, synced
  // every `syncInterval` and kept durable within `unsyncedBound` (both
  // shorter only in tests).
  explicit TLogThread(const TRunSettings& settings,
                      platform::Env& env,
                      std::chrono::milliseconds syncInterval = TSyncThread::kSyncInterval,
                      std::chrono::milliseconds unsyncedBound = TSyncThread::kMaxUnsyncedTime);
  // Drains the queue into the file, ends the thread, syncs the whole file
  // to the disk and closes it.
  ~TLogThread() override;

  // Receives the depth notifications and the writer's text lines. Set
  // before Start.
  platform::WindowHandle hDepthWnd = 0;

  // Creates the log file named after the local time, `Suffix` and the
  // format, writes its header and starts keeping it durable; no file for
  // the format None. Call before Start. Throws platform::FileError.
  void OpenFN(std::string_view Suffix);

  // Queues a buffer of sample words (from platform::AllocBuffer, any whole
  // number of words); the writer owns it from here on. Owner's thread only.
  void PutItem(SampleBuffer NewItem);

 protected:
  // The oldest buffer, waiting for one; an empty one once the queue is
  // closed. Writer's thread only.
  SampleBuffer GetItem();

  void Execute() override;

 private:
  // Appends `block`; false once a write has failed (reported then).
  bool WriteBlock(std::span<const std::uint8_t> block);

  const TRunSettings Settings;
  platform::Mutex hItemMutex;
  // One count per queued buffer, plus the one the destructor adds.
  platform::Semaphore hItemSem{0, kMaxQueueCount};
  std::deque<SampleBuffer> Items GUARDED_BY(hItemMutex);
  platform::Env& FileEnv;
  const std::chrono::milliseconds SyncInterval;
  const std::chrono::milliseconds UnsyncedBound;
  bool DiskBlamed = false;  // the halt backlog was put down to the disk; owner's thread
  // The writer's thread's alone once started, but for the syncer's Sync.
  std::unique_ptr<platform::WritableFile> LogFil;
  std::unique_ptr<TSyncThread> Syncer;  // while LogFil is open
  std::uint64_t LogLength = 0;          // bytes in LogFil; the writer's thread's
};

}  // namespace logging
