#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "logging/DiskTimings.h"
#include "logging/RecordClock.h"
#include "logging/RunProgress.h"
#include "platform/Env.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace logging {

// The run record's file and the thread that writes it, so that no thread
// of the run (least of all the transfer thread, waiting for the board)
// ever waits for the record's disk: Add only queues the lines. The thread
// appends what is queued at once and syncs it at the log file's pace (an
// interval after the sync before), and once a second looks at the run's
// progress for a progress line.
//
// A record that cannot be written is told once in the run log and given
// up: the log file is what counts. Add, Follow and Finish from any thread.
// Once Finish has given up waiting the object may still be inside a call
// on its file: it is then kept until the process ends (KeepUntilExit).
class TRecordWriter : public platform::TThread {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the record's open `file`; lines are stamped by `clock`, synced
  // and the progress looked at at the pace of `timings`, and the run log of
  // `window` is told of a failure.
  TRecordWriter(std::unique_ptr<platform::WritableFile> file, const RecordClock& clock, platform::WindowHandle window,
                const TDiskTimings& timings);
  ~TRecordWriter() override;

  // Makes whole lines ('\n' ended) from the time they are said.
  using Compose = std::function<std::string(const RecordClock::Stamp& at)>;

  // Queues the lines `compose` makes, stamped now: lines are stamped and
  // queued under one lock, so their times never run backwards.
  template <typename Composer>
  void Add(Composer&& compose) {
    platform::MutexLock lock(mutex_);
    if (finishing_) return;
    pending_ += compose(clock_.Now());
    work_.Signal();
  }

  // The progress is read from `source` from now on; null: no longer (the
  // call returns once no look at the old source is in progress).
  void Follow(TRunProgressSource* source);

  // Queues the lines `lastLines` makes, writes and syncs all that is
  // queued, and ends the thread. Waits for that until `giveUp` returns true (polled); returns
  // whether it all reached the disk. After a give-up the thread may still
  // be inside a call on the file.
  template <typename GiveUp>
  bool Finish(const Compose& lastLines, GiveUp&& giveUp) {
    BeginFinish(lastLines);
    while (!WaitEnded(std::chrono::milliseconds(100))) {
      if (giveUp()) return false;
    }
    return Durable();
  }

 protected:
  void Execute() override;

 private:
  void BeginFinish(const Compose& lastLines);
  bool WaitEnded(std::chrono::milliseconds most);
  bool Durable();
  // Queues the progress line due at `now`, if any.
  void LookAtProgress(Clock::time_point now);
  // Appends (and, when due or `last`, syncs) `batch`; false once the record
  // is given up.
  bool Write(const std::string& batch, bool last);
  void GiveUp(const std::string& why);

  std::unique_ptr<platform::WritableFile> file_;
  const RecordClock clock_;
  const platform::WindowHandle window_;
  const TDiskTimings timings_;

  // The thread's own: what it last said of the progress, and the sync.
  TRunProgress told_;
  Clock::time_point toldAt_;
  bool toldAny_ = false;
  std::size_t maxBacklog_ = 0;  // since the progress line before
  std::int64_t toldOffset_ = 0;  // the clock's offset as last told, microseconds
  Clock::time_point lastSync_;
  bool unsynced_ = false;
  bool failed_ = false;

  platform::Mutex sourceMutex_;
  TRunProgressSource* source_ GUARDED_BY(sourceMutex_) = nullptr;

  platform::Mutex mutex_;
  platform::CondVar work_{mutex_};
  platform::CondVar ended_{mutex_};
  std::string pending_ GUARDED_BY(mutex_);
  bool finishing_ GUARDED_BY(mutex_) = false;
  bool done_ GUARDED_BY(mutex_) = false;
  bool durable_ GUARDED_BY(mutex_) = false;
};

}  // namespace logging
