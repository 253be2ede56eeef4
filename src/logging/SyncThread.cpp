#include "logging/SyncThread.h"

#include <charconv>
#include <utility>

#include "logging/Notifications.h"
#include "platform/FileError.h"

namespace logging {
namespace {

// "12.3": tenths, without the locale's separator.
std::string Tenths(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, result.ptr);
}

std::string Seconds(std::chrono::steady_clock::duration d) {
  return Tenths(std::chrono::duration<double>(d).count()) + " s";
}

std::string Megabytes(std::uint64_t bytes) { return Tenths(static_cast<double>(bytes) / 1e6) + " MB"; }

}  // namespace

TSyncThread::TSyncThread(platform::WritableFile& file, platform::Env& env,
                         platform::WindowHandle window, std::chrono::milliseconds interval,
                         std::chrono::milliseconds bound)
    : file_(file), env_(env), window_(window), interval_(interval), bound_(bound) {}

TSyncThread::~TSyncThread() { Stop(); }

void TSyncThread::Stop() {
  Terminate();
  {
    platform::MutexLock lock(mutex_);
    stopping_ = true;
    work_.Signal();
    synced_.SignalAll();
  }
  WaitFor();
}

void TSyncThread::Appended(std::uint64_t length) noexcept {
  platform::MutexLock lock(mutex_);
  // The first byte no sync covers yet: the bound is counted from here.
  if (appended_ == covered_) uncoveredSince_ = Clock::now();
  const std::uint64_t before = std::exchange(appended_, length);
  if (length / kWritebackChunk != before / kWritebackChunk || idle_) work_.Signal();
}

TSyncThread::Clock::duration TSyncThread::OldestUnsyncedAge(Clock::time_point now) const {
  if (durable_ < covered_) return now - inFlightSince_;
  if (covered_ < appended_) return now - uncoveredSince_;
  return Clock::duration::zero();
}

std::string TSyncThread::BehindText(Clock::time_point now) const {
  std::string text = "The disk is not keeping up: " + Megabytes(appended_ - durable_) +
                     " of the log file is not on the disk yet";
  if (syncing_) text += ", and the sync in progress has taken " + Seconds(now - syncBegan_) + " so far";
  if (anySyncEnded_) {
    text += syncing_ ? " (the last one took " + Seconds(lastSyncTook_) + ")"
                     : ", and the last sync took " + Seconds(lastSyncTook_);
  }
  return text + ". Writing now waits for the disk, so the backlog will grow.";
}

bool TSyncThread::KeepWithinBound() {
  std::string warning;
  {
    platform::MutexLock lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (failed_ || OldestUnsyncedAge(now) <= bound_) return !failed_;
    if (!std::exchange(fellBehind_, true)) warning = BehindText(now);
  }
  if (!warning.empty()) PostLogText(window_, std::move(warning));
  platform::MutexLock lock(mutex_);
  // Only a sync's end makes the oldest byte younger; the sync thread starts
  // the next one at once, as the last took longer than the interval.
  while (!failed_ && !stopping_ && OldestUnsyncedAge(Clock::now()) > bound_) synced_.Wait();
  return !failed_;
}

bool TSyncThread::FellBehind() const {
  platform::MutexLock lock(mutex_);
  return fellBehind_;
}

TSyncThread::Step TSyncThread::BeginSync(Clock::time_point now) {
  covered_ = appended_;
  inFlightSince_ = uncoveredSince_;
  syncBegan_ = now;
  syncing_ = true;
  return {Step::Kind::Sync};
}

TSyncThread::Step TSyncThread::NextStep() {
  platform::MutexLock lock(mutex_);
  for (;;) {
    if (stopping_) return {Step::Kind::End};
    const std::uint64_t whole = appended_ / kWritebackChunk * kWritebackChunk;
    if (whole > writebackStarted_) {
      const std::uint64_t from = std::exchange(writebackStarted_, whole);
      return {Step::Kind::Writeback, from, whole - from};
    }
    if (appended_ == durable_) {
      // Nothing unsynced: wait for the next append, which is synced at once
      // if the last sync is an interval old by then.
      idle_ = true;
      work_.Wait();
      idle_ = false;
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (now >= due_) {
      // The next sync falls due one interval after this one begins.
      due_ = now + interval_;
      return BeginSync(now);
    }
    work_.WaitUntil(due_);
  }
}

void TSyncThread::Execute() {
  try {
    env_.SyncFolderOf(file_.Path());
  } catch (const platform::FileError& e) {
    Report(e.what());
    return;
  }
  {
    platform::MutexLock lock(mutex_);
    due_ = Clock::now() + interval_;
  }
  for (;;) {
    const Step step = NextStep();
    if (step.What == Step::Kind::End) return;
    if (step.What == Step::Kind::Writeback) file_.StartWriteback(step.From, step.Length);
    else if (!SyncNow()) return;
  }
}

bool TSyncThread::SyncNow() {
  std::string failure;
  try {
    file_.Sync();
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
    if (file_.Deleted()) {
      failure = "The log file \"" + file_.Path() + "\" was deleted during the run; what it held is lost.";
    } else if (const std::uint64_t size = file_.Size(); size < appended) {
      failure = "The log file \"" + file_.Path() + "\" was cut short by another program: " +
                std::to_string(appended - size) + " bytes of it are lost.";
    }
  } catch (const platform::FileError& e) {
    failure = e.what();
  }
  {
    platform::MutexLock lock(mutex_);
    syncing_ = false;
    if (failure.empty()) {
      lastSyncTook_ = Clock::now() - syncBegan_;
      anySyncEnded_ = true;
      durable_ = covered_;
    }
    synced_.SignalAll();
  }
  if (failure.empty()) return true;
  Report(failure);
  return false;
}

void TSyncThread::Report(const std::string& what) {
  {
    platform::MutexLock lock(mutex_);
    if (std::exchange(failed_, true)) return;
    synced_.SignalAll();
  }
  PostLogText(window_, what);
  PostWriteFailed(window_);
}

bool TSyncThread::Finish() {
  Stop();
  {
    platform::MutexLock lock(mutex_);
    if (failed_) return false;
    if (appended_ == durable_) return true;
    BeginSync(Clock::now());
  }
  return SyncNow();
}

}  // namespace logging
