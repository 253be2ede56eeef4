#pragma once

#include <chrono>
#include <cstdint>

#include "platform/Mutex.h"

namespace platform {

// A signalled/unsignalled flag that threads can wait for. A manual-reset
// event stays signalled until Reset(); an auto-reset event lets exactly one
// wait (or zero-timeout test) through per Set(). Thread-safe.
class Event {
 public:
  enum class Mode { ManualReset, AutoReset };

  explicit Event(Mode mode, bool signalled = false) : mode_(mode), signalled_(signalled) {}

  void Set();
  void Reset();

  // Waits up to `timeout` for the event; true if it was (or became)
  // signalled. A zero timeout only tests. An auto-reset event is
  // unsignalled again by a successful wait.
  bool WaitFor(std::chrono::milliseconds timeout);
  void Wait();

 private:
  bool TakeLocked() REQUIRES(mutex_);

  const Mode mode_;
  Mutex mutex_;
  CondVar changed_{mutex_};
  bool signalled_ GUARDED_BY(mutex_);
};

// A counting semaphore with a maximum count. Thread-safe.
class Semaphore {
 public:
  Semaphore(std::int32_t initialCount, std::int32_t maximumCount)
      : count_(initialCount), maximum_(maximumCount) {}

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
