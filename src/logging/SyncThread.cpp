#include "logging/SyncThread.h"

#include <utility>

#include "format/RunRecordFields.h"
#include "logging/Notifications.h"
#include "platform/FileError.h"

namespace logging {

TSyncThread::TSyncThread(platform::WritableFile& file, platform::Env& env,
                         const RunLog& log, std::chrono::milliseconds interval,
                         std::chrono::milliseconds bound)
    : file_(file), env_(env), log_(log), interval_(interval), bound_(bound) {}

// Ends the thread while the members it uses still exist, but syncs nothing more: call Finish first
// where the last bytes must be durable.
TSyncThread::~TSyncThread() { Stop(); }

void TSyncThread::Stop() {
  Terminate();
  {
    platform::MutexLock lock(mutex_);
    // Set under the mutex, so a thread that has just tested stopping_ and is about to wait cannot
    // miss the signal.
    stopping_ = true;
    work_.Signal();
    synced_.SignalAll();
  }
  WaitFor();
}

void TSyncThread::AppendBegins(std::uint64_t bytes, Clock::time_point arrived) noexcept {
  platform::MutexLock lock(mutex_);
  writing_ = true;
  writeBytes_ = bytes;
  writeBegan_ = Clock::now();
  writeArrived_ = arrived;
}

void TSyncThread::Appended(std::uint64_t length, Clock::time_point arrived, std::uint64_t words) noexcept {
  platform::MutexLock lock(mutex_);
  writing_ = false;
  // The first byte no sync covers yet: the bound is counted from here.
  if (appended_ == covered_) {
    uncoveredSince_ = Clock::now();
    uncoveredArrived_ = arrived;
  }
  const std::uint64_t before = std::exchange(appended_, length);
  appendedWords_ = words;
  if (length / kWritebackChunk != before / kWritebackChunk || idle_) work_.Signal();
}

void TSyncThread::AppendFailed() noexcept {
  platform::MutexLock lock(mutex_);
  writing_ = false;
}

TSyncThread::State TSyncThread::Snapshot() const {
  platform::MutexLock lock(mutex_);
  State state;
  state.Appended = appended_;
  state.Durable = durable_;
  state.AppendedWords = appendedWords_;
  state.DurableWords = durableWords_;
  const bool inFlight = durable_ < covered_;
  state.OldestArrived = inFlight ? inFlightArrived_ : uncoveredArrived_;
  state.OldestAppended = inFlight ? inFlightSince_ : uncoveredSince_;
  state.Writing = writing_;
  state.WriteBytes = writeBytes_;
  state.WriteBegan = writeBegan_;
  state.WriteArrived = writeArrived_;
  state.Syncing = syncing_;
  state.SyncBegan = syncBegan_;
  state.LastSyncTook = lastSyncTook_;
  state.Failed = failed_;
  return state;
}

TSyncThread::Clock::duration TSyncThread::OldestUnsyncedAge(Clock::time_point now) const {
  // Bytes under a begun sync were appended before the uncovered ones, so their age is the one that
  // counts.
  if (durable_ < covered_) return now - inFlightSince_;
  if (covered_ < appended_) return now - uncoveredSince_;
  return Clock::duration::zero();
}

bool TSyncThread::KeepWithinBound() {
  platform::MutexLock lock(mutex_);
  // Only a sync's end makes the oldest byte younger; the sync thread starts
  // the next one at once, as the last took longer than the interval.
  while (!failed_ && !stopping_ && !waived_ && OldestUnsyncedAge(Clock::now()) > bound_) synced_.Wait();
  return !failed_;
}

void TSyncThread::Waive() {
  platform::MutexLock lock(mutex_);
  waived_ = true;
  work_.Signal();
  synced_.SignalAll();
}

TSyncThread::Step TSyncThread::BeginSync(Clock::time_point now) {
  covered_ = appended_;
  coveredWords_ = appendedWords_;
  inFlightSince_ = uncoveredSince_;
  inFlightArrived_ = uncoveredArrived_;
  syncBegan_ = now;
  syncing_ = true;
  return {Step::Kind::Sync};
}

TSyncThread::Step TSyncThread::NextStep() {
  platform::MutexLock lock(mutex_);
  for (;;) {
    if (stopping_ || waived_) return {Step::Kind::End};
    const std::uint64_t whole = appended_ / kWritebackChunk * kWritebackChunk;
    // At the end the one sync left writes it all anyway.
    if (whole > writebackStarted_ && !finishing_) {
      const std::uint64_t from = std::exchange(writebackStarted_, whole);
      return {Step::Kind::Writeback, from, whole - from};
    }
    if (appended_ == durable_) {
      // No sync left to look at the file on the way: a cut or a deletion
      // since the last one is still told.
      if (finishing_) return {Step::Kind::LastLook};
      // Nothing unsynced: wait for the next append, which is synced at once
      // if the last sync is an interval old by then.
      idle_ = true;
      work_.Wait();
      idle_ = false;
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (now >= due_ || finishing_) {
      // The next sync falls due one interval after this one begins.
      due_ = now + interval_;
      return BeginSync(now);
    }
    work_.WaitUntil(due_);
  }
}

bool TSyncThread::SyncFolder() {
  {
    platform::MutexLock lock(mutex_);
    syncBegan_ = Clock::now();
    syncing_ = true;
  }
  std::string failure;
  try {
    env_.SyncFolderOf(file_.Path());
  } catch (const platform::FileError& e) {
    failure = e.what();
  }
  {
    platform::MutexLock lock(mutex_);
    syncing_ = false;
    due_ = Clock::now() + interval_;
  }
  if (failure.empty()) return true;
  Report({failure, format::record::kHowWriteFailed});
  return false;
}

void TSyncThread::Execute() {
  // Finish waits for this, however the thread ends.
  struct Ended {
    TSyncThread& Syncer;
    ~Ended() {
      platform::MutexLock lock(Syncer.mutex_);
      Syncer.ended_ = true;
      Syncer.synced_.SignalAll();
    }
  } ended{*this};
  if (!SyncFolder()) return;
  for (;;) {
    const Step step = NextStep();
    if (step.What == Step::Kind::End) return;
    if (step.What == Step::Kind::LastLook) {
      if (const Loss lost = LostText(); !lost.Text.empty()) Report(lost);
      return;
    }
    if (step.What == Step::Kind::Writeback) file_.StartWriteback(step.From, step.Length);
    else if (!SyncNow()) return;
  }
}

TSyncThread::Loss TSyncThread::LostText() const {
  // Counted before the size is looked up, so an append that ends meanwhile
  // can only make the file look longer, never cut; one going on as the
  // size is looked up may leave the loss told short by part of its block.
  std::uint64_t appended = 0;
  {
    platform::MutexLock lock(mutex_);
    appended = appended_;
  }
  // A file without a name is lost however well it is synced, and so is
  // what another program cut off the end of one.
  try {
    if (file_.Deleted()) {
      return {"The log file \"" + file_.Path() + "\" was deleted during the run; what it held is lost.",
              format::record::kHowDeleted};
    }
    if (const std::uint64_t size = file_.Size(); size < appended) {
      return {"The log file \"" + file_.Path() + "\" was cut short by another program: " +
                  std::to_string(appended - size) + " bytes of it are lost.",
              format::record::kHowCutShort};
    }
  } catch (const platform::FileError& e) {
    return {e.what(), format::record::kHowWriteFailed};
  }
  return {};
}

bool TSyncThread::SyncNow() {
  Loss failure;
  try {
    file_.Sync();
    failure = LostText();
  } catch (const platform::FileError& e) {
    failure = {e.what(), format::record::kHowWriteFailed};
  }
  {
    platform::MutexLock lock(mutex_);
    syncing_ = false;
    if (failure.Text.empty()) {
      lastSyncTook_ = Clock::now() - syncBegan_;
      durable_ = covered_;
      durableWords_ = coveredWords_;
    }
    synced_.SignalAll();
  }
  if (failure.Text.empty()) return true;
  Report(failure);
  return false;
}

void TSyncThread::Report(const Loss& what) {
  {
    platform::MutexLock lock(mutex_);
    if (std::exchange(failed_, true) || waived_) return;
    synced_.SignalAll();
  }
  log_.Halt(what.Text, what.Cause);
}

TSyncThread::End TSyncThread::Finish() {
  {
    platform::MutexLock lock(mutex_);
    finishing_ = true;
    work_.Signal();
    while (!ended_ && !waived_) synced_.Wait();
    // A sync that hangs keeps the thread inside it: it is left to it.
    if (!ended_) return End::Abandoned;
  }
  WaitFor();
  platform::MutexLock lock(mutex_);
  if (failed_) return End::Failed;
  return appended_ == durable_ ? End::Durable : End::Waived;
}

}  // namespace logging
