#include "logging/LogSync.h"

#include "logging/Notifications.h"
#include "platform/FileError.h"

namespace logging {

TSyncThread::TSyncThread(platform::WritableFile& file, platform::FileSystem& fileSystem,
                         platform::WindowHandle window, std::chrono::milliseconds interval)
    : file_(file), fileSystem_(fileSystem), window_(window), interval_(interval) {}

TSyncThread::~TSyncThread() {
  Terminate();
  wake_.Set();
  WaitFor();
}

void TSyncThread::Appended(std::uint64_t length) noexcept {
  appended_.store(length, std::memory_order_release);
  wake_.Set();
}

void TSyncThread::Execute() {
  using Clock = std::chrono::steady_clock;
  try {
    fileSystem_.SyncFolderOf(file_.Path());
  } catch (const platform::FileError& e) {
    Report(e.what());
    return;
  }
  auto due = Clock::now() + interval_;
  while (!Terminated()) {
    const auto now = Clock::now();
    if (now < due) {
      wake_.WaitFor(std::chrono::ceil<std::chrono::milliseconds>(due - now));
      if (Terminated()) break;
    }
    const std::uint64_t appended = appended_.load(std::memory_order_acquire);
    if (appended > writebackStarted_) {
      file_.StartWriteback(writebackStarted_, appended - writebackStarted_);
      writebackStarted_ = appended;
    }
    if (Clock::now() < due) continue;
    // The next sync is due one interval after this one starts; with nothing
    // to sync, the next byte appended waits at most one interval.
    due = Clock::now() + interval_;
    if (appended != synced_ && !SyncNow()) return;
  }
}

bool TSyncThread::SyncNow() {
  // Everything appended before the sync starts is covered by it.
  const std::uint64_t appended = appended_.load(std::memory_order_acquire);
  try {
    file_.Sync();
  } catch (const platform::FileError& e) {
    return Report(e.what());
  }
  synced_ = appended;
  return true;
}

bool TSyncThread::Report(const char* what) {
  if (!failed_.exchange(true, std::memory_order_acq_rel)) {
    PostLogText(window_, what);
    PostWriteFailed(window_);
  }
  return false;
}

bool TSyncThread::Finish() {
  Terminate();
  wake_.Set();
  WaitFor();
  if (Failed()) return false;
  return appended_.load(std::memory_order_acquire) == synced_ || SyncNow();
}

}  // namespace logging
