#include "logging/LogSync.h"

#include "logging/Notifications.h"
#include "platform/FileError.h"

namespace logging {

TSyncThread::TSyncThread(platform::WritableFile& file, platform::FileSystem& fileSystem,
                         platform::WindowHandle window, std::chrono::milliseconds interval)
    : file_(file), fileSystem_(fileSystem), window_(window), interval_(interval) {}

TSyncThread::~TSyncThread() { Stop(); }

void TSyncThread::Stop() {
  Terminate();
  wake_.Set();
  WaitFor();
}

void TSyncThread::Appended(std::uint64_t length) noexcept {
  // Sequentially consistent with the sync thread's idle_ then appended_:
  // either it sees this length, or this sees it idle and wakes it.
  const std::uint64_t before = appended_.exchange(length);
  if (length / kWritebackChunk != before / kWritebackChunk || idle_.load()) wake_.Set();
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
    const std::uint64_t appended = appended_.load(std::memory_order_acquire);
    const std::uint64_t whole = appended / kWritebackChunk * kWritebackChunk;
    if (whole > writebackStarted_) {
      file_.StartWriteback(writebackStarted_, whole - writebackStarted_);
      writebackStarted_ = whole;
    }
    if (appended == synced_) {
      // Nothing unsynced: wait for the next append, which is synced at once
      // if the last sync is an interval old by then.
      idle_.store(true);
      if (appended_.load() == synced_) wake_.Wait();
      idle_.store(false);
      continue;
    }
    const auto now = Clock::now();
    if (now >= due) {
      // The next sync falls due one interval after this one starts.
      due = now + interval_;
      if (!SyncNow()) return;
      continue;
    }
    wake_.WaitFor(std::chrono::ceil<std::chrono::milliseconds>(due - now));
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
  Stop();
  if (Failed()) return false;
  return appended_.load(std::memory_order_acquire) == synced_ || SyncNow();
}

}  // namespace logging
