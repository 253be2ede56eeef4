#pragma once

#include <chrono>

#include "platform/Mutex.h"

namespace platform {

// A signalled/unsignalled flag that threads can wait for. A manual-reset
// event stays signalled until Reset(); an auto-reset event lets exactly one
// wait (or zero-timeout test) through per Set(). Thread-safe.
class Event {
 public:
  enum class Mode { ManualReset, AutoReset };

  explicit Event(Mode mode, bool signalled = false) : mode_(mode), signalled_(signalled) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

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

}  // namespace platform
