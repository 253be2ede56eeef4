#pragma once

#include <cstdint>

#include "platform/Mutex.h"

namespace platform {

// A counting semaphore with a maximum count. Thread-safe.
class Semaphore {
 public:
  Semaphore(std::int32_t initialCount, std::int32_t maximumCount)
      : count_(initialCount), maximum_(maximumCount) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds `count`; refuses (returns false, count unchanged) if that would
  // pass the maximum.
  bool Release(std::int32_t count = 1);

  // Takes one count, waiting without time limit until there is one.
  void Wait();

  // Takes one count if there is one, without waiting.
  bool TryWait();

 private:
  Mutex mutex_;
  CondVar available_{mutex_};
  std::int32_t count_ GUARDED_BY(mutex_);
  const std::int32_t maximum_;
};

}  // namespace platform
