#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Lock rules the compiler checks: clang's thread-safety analysis
// (-Wthread-safety) reads these; other compilers ignore them.
//   GUARDED_BY(m)   the member is read and written only with m held
//   REQUIRES(m)     the caller holds m
//   EXCLUDES(m)     the caller does not hold m (the function takes it)
#if defined(__clang__)
#define THREAD_ANNOTATION(x) __attribute__((x))
#else
#define THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(name) THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(m) THREAD_ANNOTATION(guarded_by(m))
#define REQUIRES(...) THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) THREAD_ANNOTATION(release_capability(__VA_ARGS__))

namespace platform {

// An unnamed mutex, not owned at creation. The lock every guarded member of
// the program names in GUARDED_BY.
class CAPABILITY("mutex") Mutex {
 public:
  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mutex_;
};

// Holds a Mutex for the lifetime of the guard.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() RELEASE() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

// A condition variable over one Mutex. The waits release the mutex while
// they wait and hold it again when they return; wake-ups may be spurious,
// so callers wait in a loop on their own condition:
//   while (!ready_) changed_.Wait();
class CondVar {
 public:
  explicit CondVar(Mutex& mutex) : mutex_(mutex) {}

  // REQUIRES: the mutex held.
  void Wait() {
    std::unique_lock lock(mutex_.mutex_, std::adopt_lock);
    changed_.wait(lock);
    lock.release();  // still held: the caller's guard unlocks it
  }
  // REQUIRES: the mutex held. False once `deadline` has passed.
  template <typename Clock, typename Duration>
  bool WaitUntil(const std::chrono::time_point<Clock, Duration>& deadline) {
    std::unique_lock lock(mutex_.mutex_, std::adopt_lock);
    const bool notTimedOut = changed_.wait_until(lock, deadline) == std::cv_status::no_timeout;
    lock.release();
    return notTimedOut;
  }

  void Signal() noexcept { changed_.notify_one(); }
  void SignalAll() noexcept { changed_.notify_all(); }

 private:
  Mutex& mutex_;
  std::condition_variable changed_;
};

}  // namespace platform
