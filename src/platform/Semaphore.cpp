/*
 * Keeps a count under one mutex; a waiter tests it again after each wake-up, so a spurious one
 * takes nothing.
 */
#include "platform/Semaphore.h"

namespace platform {

bool Semaphore::Release(std::int32_t count) {
  {
    MutexLock lock(mutex_);
    // Subtracting avoids the overflow that count_ + count could cause.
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
