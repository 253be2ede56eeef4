/*
 * Queues the run record's lines and writes them on a thread of its own. Callers append to pending_
 * under mutex_; Execute swaps the whole batch out and does the file work with the lock released,
 * so a slow disk does not hold up a caller. Progress is read under a second lock, sourceMutex_,
 * and comes back as lines through the same queue. Finishing closes the queue, lets the last batch
 * through and then reports whether it was synced.
 */
#include "logging/RecordWriter.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include "logging/Notifications.h"
#include "logging/RecordEvents.h"
#include "platform/FileError.h"

namespace logging {
namespace {

// A change of the system clock smaller than this is the clocks' own drift
// apart over a long run, not worth a line.
constexpr std::int64_t kClockStepMicros = 500'000;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

TRecordWriter::TRecordWriter(std::unique_ptr<platform::WritableFile> file, const RecordClock& clock,
                             platform::WindowHandle window, const TDiskTimings& timings)
    : file_(std::move(file)), clock_(clock), window_(window), timings_(timings) {}

// Closes the queue, if Finish has not done so already, and waits for the thread, which uses the
// members until it ends.
TRecordWriter::~TRecordWriter() {
  BeginFinish(nullptr);
  WaitFor();
}

// LookAtProgress holds the same lock while it calls the source, so after Follow(nullptr) returns
// the old source can be destroyed.
void TRecordWriter::Follow(TRunProgressSource* source) {
  platform::MutexLock lock(sourceMutex_);
  source_ = source;
}

void TRecordWriter::BeginFinish(const Compose& lastLines) {
  platform::MutexLock lock(mutex_);
  if (finishing_) return;
  // Queued under the same lock that sets finishing_, so no Add can put a line behind the last
  // ones. A second call returns above and its lines are dropped.
  if (lastLines) pending_ += lastLines(clock_.Now());
  finishing_ = true;
  work_.Signal();
}

bool TRecordWriter::WaitEnded(std::chrono::milliseconds most) {
  const Clock::time_point deadline = Clock::now() + most;
  platform::MutexLock lock(mutex_);
  while (!done_) {
    // On a timeout done_ is read again, as the thread may have finished just as the wait ran out.
    if (!ended_.WaitUntil(deadline)) return done_;
  }
  return true;
}

bool TRecordWriter::Durable() {
  platform::MutexLock lock(mutex_);
  return durable_;
}

void TRecordWriter::GiveUp(const std::string& why) {
  failed_ = true;
  PostLogText(window_, "The run record could not be written: " + why + " The run goes on; the log file holds its data.");
}

bool TRecordWriter::Write(const std::string& batch, bool last) {
  if (failed_) return false;
  try {
    if (!batch.empty()) {
      file_->Append(Bytes(batch));
      unsynced_ = true;
    }
    const Clock::time_point now = Clock::now();
    if (unsynced_ && (last || now - lastSync_ >= timings_.SyncInterval)) {
      file_->Sync();
      // The time from before the sync is kept, so the sync's own duration counts towards the
      // interval: at 1 s, a sync of 0.3 s leaves 0.7 s until the next.
      lastSync_ = now;
      unsynced_ = false;
    }
    return true;
  } catch (const platform::FileError& e) {
    GiveUp(e.what());
  } catch (const std::exception& e) {
    GiveUp(AsSentence(e.what()));
  }
  return false;
}

void TRecordWriter::LookAtProgress(Clock::time_point now) {
  TRunProgress progress;
  {
    platform::MutexLock lock(sourceMutex_);
    if (source_ == nullptr) return;
    progress = source_->Progress();
  }
  maxBacklog_ = std::max(maxBacklog_, progress.MaxBacklog);
  const bool moved = progress.WordsHanded != told_.WordsHanded || progress.WordsDurable != told_.WordsDurable ||
                     progress.WordsWritten != told_.WordsWritten;
  // A change in the backlog alone does not count as movement; its peak is kept in maxBacklog_
  // until a line is due.
  if (toldAny_ && !moved && now - toldAt_ < timings_.RecordQuietProgress) return;

  // A setting of the system clock is told once, with the progress that
  // notices it, rather than as times that run backwards.
  const platform::WallClockReading wall = clock_.ReadWall();
  const std::int64_t offset = clock_.OffsetOf(wall, now);
  // Measured against the offset last told, not against zero: after 0, an offset of 300,000 is
  // passed over, and 600,000 is told and becomes the new base.
  const bool clockSet = std::llabs(offset - toldOffset_) >= kClockStepMicros;
  if (clockSet) toldOffset_ = offset;
  // One Add for both lines gives them the same stamp and keeps other lines from coming between
  // them.
  Add([&](const RecordClock::Stamp& at) {
    return (clockSet ? ClockLine(at, wall, offset) : std::string()) + ProgressLine(clock_, at, progress, maxBacklog_);
  });
  told_ = progress;
  toldAt_ = now;
  toldAny_ = true;
  maxBacklog_ = 0;
}

void TRecordWriter::Execute() {
  Clock::time_point nextLook = Clock::now() + timings_.RecordProgress;
  lastSync_ = Clock::now();
  for (;;) {
    std::string batch;
    bool last = false;
    {
      platform::MutexLock lock(mutex_);
      for (;;) {
        const Clock::time_point now = Clock::now();
        if (finishing_ || !pending_.empty() || now >= nextLook) break;
        Clock::time_point deadline = nextLook;
        // The nearer deadline wins: with the look due in 0.8 s and a sync in 0.3 s, the wait ends
        // after 0.3 s.
        if (unsynced_) deadline = std::min(deadline, lastSync_ + timings_.SyncInterval);
        if (unsynced_ && now >= deadline) break;
        work_.WaitUntil(deadline);
      }
      batch.swap(pending_);
      last = finishing_;
    }
    if (const Clock::time_point now = Clock::now(); !last && now >= nextLook) {
      LookAtProgress(now);  // queued, for the next pass
      nextLook = now + timings_.RecordProgress;
    }
    const bool written = Write(batch, last);
    if (last) {
      // Adds are refused once finishing_ is set, so the batch held all.
      platform::MutexLock lock(mutex_);
      // Set together with done_ under the lock, so whoever sees done_ reads the final result.
      durable_ = written;
      done_ = true;
      ended_.SignalAll();
      return;
    }
  }
}

}  // namespace logging
