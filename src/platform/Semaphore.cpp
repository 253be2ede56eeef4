#include "platform/Semaphore.h"

namespace platform {

bool Semaphore::Release(std::int32_t count) {
  {
    std::lock_guard lock(mutex_);
    if (count <= 0 || count > maximum_ - count_) return false;
    count_ += count;
  }
  if (count == 1) available_.notify_one();
  else available_.notify_all();
  return true;
}

void Semaphore::Wait() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [this] { return count_ > 0; });
  --count_;
}

bool Semaphore::TryWait() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return false;
  --count_;
  return true;
}

}  // namespace platform
