#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Env.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace logging {

// Keeps the log file durable behind the writer, on a thread of its own so
// that neither the writer nor the board waits for the disk to sync while
// the disk keeps up.
//
// The bound: at most kMaxUnsyncedTime of the data handed to the writer is
// ever only in the system's cache. What the writer appends is handed to the
// disk as each whole chunk of it is there (StartWriteback), and a sync
// starts kSyncInterval after the one before began (at once if that one took
// longer), covering all that was appended before it. On a disk whose syncs
// take a few hundred milliseconds at most, every byte is durable well
// within the second.
//
// A disk that cannot keep up (a slow stick, a network share, a failing
// drive) would let the bound slip silently, so it is kept here as well:
// before each append the writer calls KeepWithinBound, which returns at
// once while the oldest byte not yet durable is younger than the bound.
// Once it is older, the run log is told (how much is not on the disk, how
// long the syncs take) and the writer waits for the disk before it appends
// more. Its queue then grows, and the window halts the run at a backlog of
// 256 buffers, as for any writer that cannot keep up. So the bound holds
// for every run that is not halted, and is told for every run that is.
//
// Start it once the file is open: it first makes the file's name durable
// (its folder's entry). A sync or that folder sync that fails, or a file
// found deleted or cut short by another program at a sync, is reported to
// the window with WM_WRITEFAILED, as a failed write is: the data may be
// lost, so the run must halt.
//
// Appended and KeepWithinBound belong to the writer's thread; Finish to the
// owner's, after the writer's last append.
class TSyncThread : public platform::TThread {
 public:
  static constexpr std::chrono::milliseconds kSyncInterval{250};
  static constexpr std::chrono::milliseconds kMaxUnsyncedTime{1000};
  // Writeback is started a whole chunk at a time, never on the page the
  // writer is still filling: a page under writeback holds up the next write
  // to it (where the disk needs stable pages) for as long as the disk takes.
  static constexpr std::uint64_t kWritebackChunk = std::uint64_t{4} << 20;

  // `file` and `env` must outlive this object. `interval` and `bound` are
  // kSyncInterval and kMaxUnsyncedTime but in tests.
  TSyncThread(platform::WritableFile& file, platform::Env& env, platform::WindowHandle window,
              std::chrono::milliseconds interval = kSyncInterval,
              std::chrono::milliseconds bound = kMaxUnsyncedTime);
  ~TSyncThread() override;

  // The file now holds `length` bytes. Wakes the sync thread only when it
  // has something to start: a new whole chunk, or a first byte to sync
  // after a pause; otherwise it wakes when its sync falls due.
  void Appended(std::uint64_t length) noexcept;

  // Returns once the next append keeps the bound: at once while the disk
  // keeps up, otherwise after the syncs have caught up (saying so once per
  // run). False once a sync has failed: nothing more may be appended.
  bool KeepWithinBound();

  // True once the disk has fallen behind the bound in this run.
  bool FellBehind() const;

  // Ends the thread and syncs everything appended, on the caller's thread,
  // before returning: when it returns true the whole file is on the disk.
  // False when a sync failed (reported once).
  bool Finish();

 protected:
  void Execute() override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Step {
    enum class Kind { Writeback, Sync, End } What;
    std::uint64_t From = 0;
    std::uint64_t Length = 0;
  };

  // Waits until there is something to do: writeback to start, a sync due,
  // or the end. A sync is marked as begun before this returns.
  Step NextStep();
  Step BeginSync(Clock::time_point now) REQUIRES(mutex_);
  // Runs the sync NextStep began; false once it has failed.
  bool SyncNow();
  // How long the oldest byte not yet durable has waited for the disk.
  Clock::duration OldestUnsyncedAge(Clock::time_point now) const REQUIRES(mutex_);
  std::string BehindText(Clock::time_point now) const REQUIRES(mutex_);
  void Report(const std::string& what);
  // Ends the thread: a wait in progress is woken to see the request.
  void Stop();

  platform::WritableFile& file_;
  platform::Env& env_;
  const platform::WindowHandle window_;
  const std::chrono::milliseconds interval_;
  const std::chrono::milliseconds bound_;

  mutable platform::Mutex mutex_;
  platform::CondVar work_{mutex_};     // for the sync thread: something to do
  platform::CondVar synced_{mutex_};   // for a held writer: a sync has ended
  std::uint64_t appended_ GUARDED_BY(mutex_) = 0;  // bytes in the file
  std::uint64_t covered_ GUARDED_BY(mutex_) = 0;   // of those, covered by a sync begun
  std::uint64_t durable_ GUARDED_BY(mutex_) = 0;   // of those, covered by a sync ended
  // When the first byte no sync covers was appended, and when the oldest
  // of those the sync in progress covers was.
  Clock::time_point uncoveredSince_ GUARDED_BY(mutex_);
  Clock::time_point inFlightSince_ GUARDED_BY(mutex_);
  Clock::time_point syncBegan_ GUARDED_BY(mutex_);  // of the sync in progress
  bool syncing_ GUARDED_BY(mutex_) = false;
  Clock::duration lastSyncTook_ GUARDED_BY(mutex_){};
  bool anySyncEnded_ GUARDED_BY(mutex_) = false;
  Clock::time_point due_ GUARDED_BY(mutex_);
  std::uint64_t writebackStarted_ GUARDED_BY(mutex_) = 0;
  bool idle_ GUARDED_BY(mutex_) = false;  // the sync thread waits with nothing unsynced
  bool stopping_ GUARDED_BY(mutex_) = false;
  bool failed_ GUARDED_BY(mutex_) = false;
  bool fellBehind_ GUARDED_BY(mutex_) = false;
};

}  // namespace logging
