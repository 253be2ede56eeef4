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
    if (!changed_.WaitUntil(deadline) && !signalled_) return false;
  }
  return TakeLocked();
}

void Event::Wait() {
  MutexLock lock(mutex_);
  while (!signalled_) changed_.Wait();
  TakeLocked();
}

}  // namespace platform
