#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "logging/DiskTimings.h"
#include "platform/Env.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "logging/RunLog.h"

namespace logging {

// Keeps the log file durable behind the writer, on a thread of its own so
// that neither the writer nor the board waits for the disk to sync while
// the disk keeps up.
//
// The bound: while the disk keeps up, no byte the writer has appended waits
// longer than kMaxUnsyncedTime to be durable. What the writer appends is
// handed to the disk as each whole chunk of it is there (StartWriteback),
// and a sync starts kSyncInterval after the one before began (at once if
// that one took longer), covering all that was appended before it. On a
// disk whose syncs take a few hundred milliseconds at most, every byte is
// durable well within the second.
//
// A disk that holds a byte back longer is behind. Before each append the
// writer calls KeepWithinBound, which then waits for the disk before the
// writer appends more. That does not shorten what a power cut takes (what
// is not durable only moves from the system's cache into the writer's
// queue), but it keeps it where the backlog halt counts it: the queue grows,
// and the window halts the run at a backlog of 256 buffers, so what a cut
// can take stays bounded by that backlog and the sync in flight. Without
// the wait, the system's cache would take it all, unbounded and uncounted.
// Telling the run log is TDiskWatch's, which reads State() apart from the
// writer and from this thread: the bookkeeping below is never locked across
// a sync or an append, so it can be read while either hangs.
//
// Start it once the file is open: it first makes the file's name durable
// (its folder's entry). A sync or that folder sync that fails, or a file
// found deleted or cut short by another program at a sync, is reported to
// the window with WM_WRITEFAILED, as a failed write is: the data may be
// lost, so the run must halt.
//
// KeepWithinBound, AppendBegins, Appended and AppendFailed belong to the
// writer's thread; Finish to the owner's, after the writer's last append;
// State and Waive to any thread.
class TSyncThread : public platform::TThread {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kSyncInterval = TDiskTimings{}.SyncInterval;
  static constexpr std::chrono::milliseconds kMaxUnsyncedTime = TDiskTimings{}.UnsyncedBound;
  // Writeback is started a whole chunk at a time, never on the page the
  // writer is still filling: a page under writeback holds up the next write
  // to it (where the disk needs stable pages) for as long as the disk takes.
  static constexpr std::uint64_t kWritebackChunk = std::uint64_t{4} << 20;

  // What the file's side holds at one moment.
  struct State {
    std::uint64_t Appended = 0;  // bytes in the file
    std::uint64_t Durable = 0;   // of those, covered by a sync that ended
    std::uint64_t AppendedWords = 0;  // the sample words in the file
    std::uint64_t DurableWords = 0;   // of those, covered by a sync that ended
    // The oldest byte of the file not yet durable (when Appended > Durable):
    // when its buffer reached the writer, and when it was appended.
    Clock::time_point OldestArrived;
    Clock::time_point OldestAppended;
    // The append in progress: its bytes, when it began, and when its buffer
    // reached the writer.
    bool Writing = false;
    std::uint64_t WriteBytes = 0;
    Clock::time_point WriteBegan;
    Clock::time_point WriteArrived;
    // The sync in progress (of the file, or of its folder's entry).
    bool Syncing = false;
    Clock::time_point SyncBegan;
    std::optional<Clock::duration> LastSyncTook;
    bool Failed = false;  // a sync failed and was reported
  };

  // How Finish ended.
  enum class End {
    Durable,    // all that was appended is on the disk
    Failed,     // a sync failed (reported)
    Waived,     // given up on; the thread has ended
    Abandoned,  // given up on while the thread is still inside a call on the
                // file: this object and the file must be kept until the
                // process ends (KeepUntilExit), never destroyed or closed
  };

  // `file` and `env` must outlive this object. `interval` and `bound` are
  // kSyncInterval and kMaxUnsyncedTime but in tests.
  TSyncThread(platform::WritableFile& file, platform::Env& env, const RunLog& log,
              std::chrono::milliseconds interval = kSyncInterval,
              std::chrono::milliseconds bound = kMaxUnsyncedTime);
  ~TSyncThread() override;

  // Returns once the next append keeps the bound: at once while the disk
  // keeps up, otherwise once the syncs have caught up, or once waived.
  // False once a sync has failed: nothing more may be appended.
  bool KeepWithinBound();

  // An append of `bytes` from a buffer that reached the writer at `arrived`
  // begins; it ends with Appended or AppendFailed.
  void AppendBegins(std::uint64_t bytes, Clock::time_point arrived) noexcept;
  // The file now holds `length` bytes, the last of them from a buffer that
  // reached the writer at `arrived`, and `words` sample words. Wakes the sync thread only when it has
  // something to start: a new whole chunk, or a first byte to sync after a
  // pause; otherwise it wakes when its sync falls due.
  void Appended(std::uint64_t length, Clock::time_point arrived, std::uint64_t words = 0) noexcept;
  // The append in progress failed: the file is as it was before it.
  void AppendFailed() noexcept;

  State Snapshot() const;

  // Durability is no longer waited for: no sync starts from now on, a
  // writer held by KeepWithinBound and a Finish waiting return, and nothing
  // more is reported (the window is going).
  void Waive();

  // Has the sync thread make all that was appended durable and end,
  // waiting for that (the sync runs on that thread, so a sync that hangs
  // can still be given up on by Waive). Call after the writer's last
  // append.
  End Finish();

 protected:
  void Execute() override;

 private:
  struct Step {
    enum class Kind { Writeback, Sync, LastLook, End } What;
    std::uint64_t From = 0;
    std::uint64_t Length = 0;
  };

  // Waits until there is something to do: writeback to start, a sync due,
  // or the end. A sync is marked as begun before this returns.
  Step NextStep();
  Step BeginSync(Clock::time_point now) REQUIRES(mutex_);
  // Runs the sync NextStep began; false once it has failed.
  bool SyncNow();
  // What became of the file by now, should another program have deleted it
  // or cut it short (or why it could not be looked at), with the run
  // record's cause; an empty text while it holds all that was appended.
  struct Loss {
    std::string Text;
    std::string_view Cause;
  };
  Loss LostText() const;
  // Syncs the folder's entry; false once it has failed.
  bool SyncFolder();
  // How long the oldest byte not yet durable has waited for the disk since
  // it was appended.
  Clock::duration OldestUnsyncedAge(Clock::time_point now) const REQUIRES(mutex_);
  void Report(const Loss& what);
  // Ends the thread: a wait in progress is woken to see the request.
  void Stop();

  platform::WritableFile& file_;
  platform::Env& env_;
  const RunLog log_;
  const std::chrono::milliseconds interval_;
  const std::chrono::milliseconds bound_;

  mutable platform::Mutex mutex_;
  platform::CondVar work_{mutex_};     // for the sync thread: something to do
  platform::CondVar synced_{mutex_};   // for a held writer and Finish: a sync or the thread has ended
  std::uint64_t appended_ GUARDED_BY(mutex_) = 0;  // bytes in the file
  std::uint64_t covered_ GUARDED_BY(mutex_) = 0;   // of those, covered by a sync begun
  std::uint64_t durable_ GUARDED_BY(mutex_) = 0;   // of those, covered by a sync ended
  // The same in sample words.
  std::uint64_t appendedWords_ GUARDED_BY(mutex_) = 0;
  std::uint64_t coveredWords_ GUARDED_BY(mutex_) = 0;
  std::uint64_t durableWords_ GUARDED_BY(mutex_) = 0;
  // The first byte no sync covers, and the oldest of those the sync in
  // progress covers: when each was appended, and when its buffer reached
  // the writer.
  Clock::time_point uncoveredSince_ GUARDED_BY(mutex_);
  Clock::time_point uncoveredArrived_ GUARDED_BY(mutex_);
  Clock::time_point inFlightSince_ GUARDED_BY(mutex_);
  Clock::time_point inFlightArrived_ GUARDED_BY(mutex_);
  bool writing_ GUARDED_BY(mutex_) = false;
  std::uint64_t writeBytes_ GUARDED_BY(mutex_) = 0;
  Clock::time_point writeBegan_ GUARDED_BY(mutex_);
  Clock::time_point writeArrived_ GUARDED_BY(mutex_);
  Clock::time_point syncBegan_ GUARDED_BY(mutex_);  // of the sync in progress
  bool syncing_ GUARDED_BY(mutex_) = false;
  std::optional<Clock::duration> lastSyncTook_ GUARDED_BY(mutex_);
  Clock::time_point due_ GUARDED_BY(mutex_);
  std::uint64_t writebackStarted_ GUARDED_BY(mutex_) = 0;
  bool idle_ GUARDED_BY(mutex_) = false;  // the sync thread waits with nothing unsynced
  bool stopping_ GUARDED_BY(mutex_) = false;
  bool finishing_ GUARDED_BY(mutex_) = false;  // Finish: sync all, then end
  bool waived_ GUARDED_BY(mutex_) = false;
  bool ended_ GUARDED_BY(mutex_) = false;      // Execute has returned
  bool failed_ GUARDED_BY(mutex_) = false;
};

}  // namespace logging
