/*
 * Blocks threads on a mutex-guarded flag or count, paired with a condition variable. Waiters
 * recheck that state in a loop, since a wake-up alone proves nothing.
 */
#include "platform/Event.h"

namespace platform {

void Event::Set() {
  {
    MutexLock lock(mutex_);
    signalled_ = true;
  }
  if (mode_ == Mode::ManualReset) changed_.SignalAll();
  else changed_.Signal();
}

void Event::Reset() {
  MutexLock lock(mutex_);
  signalled_ = false;
}

bool Event::TakeLocked() {
  if (!signalled_) return false;
  if (mode_ == Mode::AutoReset) signalled_ = false;
  return true;
}

bool Event::WaitFor(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  MutexLock lock(mutex_);
  while (!signalled_) {
    // A Set() can land between the timeout and retaking the mutex, so the flag is tested once more
    // before giving up.
    if (!changed_.WaitUntil(deadline) && !signalled_) return false;
  }
  return TakeLocked();
}

void Event::Wait() {
  MutexLock lock(mutex_);
  while (!signalled_) changed_.Wait();
  TakeLocked();
}

bool Semaphore::Release(std::int32_t count) {
  {
    MutexLock lock(mutex_);
    // Subtracting avoids the overflow that count_ + count could hit: with maximum_ 5 and count_ 3,
    // releasing 3 fails as 3 > 2.
    if (count <= 0 || count > maximum_ - count_) return false;
    count_ += count;
  }
  if (count == 1) available_.Signal();
  else available_.SignalAll();
  return true;
}

void Semaphore::Wait() {
  MutexLock lock(mutex_);
  while (count_ == 0) available_.Wait();
  --count_;
}

bool Semaphore::TryWait() {
  MutexLock lock(mutex_);
  if (count_ == 0) return false;
  --count_;
  return true;
}

}  // namespace platform
