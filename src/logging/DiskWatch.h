#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "logging/DiskFigures.h"
#include "logging/DiskTimings.h"
#include "logging/DurabilityWaiver.h"
#include "logging/SyncThread.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "logging/RunLog.h"

namespace logging {

// What the watch reads of the writer. Thread-safe, and never waits on the
// disk: the writer's bookkeeping is not locked across an append.
class TWriterBacklog {
 public:
  virtual TUnwritten Unwritten() const = 0;

 protected:
  ~TWriterBacklog() = default;
};

// Watches the disk apart from the writer and from the sync thread, which
// are the ones a stalled disk holds in a write or a sync: every
// WatchPeriod it reads what the writer holds (the queue, the buffer in
// hand) and what the file's side holds (TSyncThread::State), and nothing it
// does calls the system about the log file, so it goes on looking however
// long the disk holds them.
//
// During the run: once the disk holds back the oldest byte it has longer
// than the bound (UnsyncedBound, from the start of its write), the run log
// is told, with what a power cut would take then (counted from when that
// byte reached the writer, so what the queue holds counts too). Told again
// only when the disk falls behind anew, having caught up, and a cut could
// then take more than the last line said. A writer whose conversion lags
// while the disk keeps up is not the disk's: the backlog halt tells that.
//
// At the run's end (EndBegins): once the end has waited EndWaitTold and the
// disk has held back its oldest byte or write as long, the run log is told
// what it waits for and the backlog label shows the figures, again every
// EndWaitTold while the wait lasts. Should the operator then waive
// durability (DurabilityWaiver: a close, a second quit signal), the sync
// thread is told to give up on the disk; buffers still to be written are
// still written, and said to be waited for. Finish says how the wait ended.
//
// Started by the writer with its sync thread, and finished after the
// syncer's Finish. DiskBehind may be called from any thread; EndBegins and
// Finish from the writer's owner.
// A line the watch tells, and its cause when it is a warning.
struct Told {
  std::string Text;
  std::string_view Cause;
};

class TDiskWatch : public platform::TThread {
 public:
  using Clock = std::chrono::steady_clock;

  // `writer` and `syncer` must outlive the thread; `waiver` (may be null)
  // outlives the run.
  TDiskWatch(const TWriterBacklog& writer, TSyncThread& syncer, const RunLog& log,
             const TDiskTimings& timings, const DurabilityWaiver* waiver);
  ~TDiskWatch() override;

  // Looks now, and returns whether the disk has been told to have fallen
  // behind in this run.
  bool DiskBehind() EXCLUDES(mutex_);

  // The run's end begins to wait for the writer and the disk.
  void EndBegins() EXCLUDES(mutex_);

  // Ends the thread, after the syncer's Finish returned `end`; if the end's
  // wait was told, tells how it ended and gives the label back to the
  // backlog.
  void Finish(TSyncThread::End end) EXCLUDES(mutex_);

 protected:
  void Execute() override;

 private:
  // Reads both sides and tells what is due.
  void Look() EXCLUDES(mutex_);
  // What is due during the run, and at its end.
  void LookDuringRun(const TDiskFigures& figures, const TSyncThread::State& file, Clock::time_point now,
                     std::vector<Told>& lines) REQUIRES(mutex_);
  void LookAtEnd(const TDiskFigures& figures, const TSyncThread::State& file, Clock::time_point now,
                 std::vector<Told>& lines, std::string& label) REQUIRES(mutex_);

  const TWriterBacklog& writer_;
  TSyncThread& syncer_;
  const RunLog log_;
  const TDiskTimings timings_;
  const DurabilityWaiver* const waiver_;

  platform::Mutex mutex_;
  platform::CondVar wake_{mutex_};
  bool stopping_ GUARDED_BY(mutex_) = false;
  // During the run: the disk is behind now; it has been told so, and the
  // most a cut could take by the halt as last told, in tenths of a second.
  bool behind_ GUARDED_BY(mutex_) = false;
  bool toldBehind_ GUARDED_BY(mutex_) = false;
  std::uint64_t toldByTheHalt_ GUARDED_BY(mutex_) = 0;
  // At the end: since when it waits; the wait told; when the label was
  // last shown and what it said; durability waived.
  bool ending_ GUARDED_BY(mutex_) = false;
  Clock::time_point endBegan_ GUARDED_BY(mutex_);
  bool toldEndWait_ GUARDED_BY(mutex_) = false;
  Clock::time_point labelShown_ GUARDED_BY(mutex_);
  std::string label_ GUARDED_BY(mutex_);
  bool waived_ GUARDED_BY(mutex_) = false;
};

}  // namespace logging
