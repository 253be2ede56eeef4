#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

namespace platform {

// A worker thread object, created suspended and started explicitly.
//
// Derived classes override Execute(). A derived destructor whose Execute()
// uses the derived object's members must call TerminateAndWait() first, so
// that the thread has ended before those members go; the base destructor
// does the same as a last resort.
//
// Start(), WaitFor() and destruction belong to the owner's thread.
// Terminate() and Terminated() may be used from any thread.
class TThread {
 public:
  virtual ~TThread();

  // Runs Execute() on a new thread. Only the first call has an effect.
  void Start();

  // Asks Execute() to end; it reads Terminated() when it chooses to.
  void Terminate() noexcept { terminated_.store(true, std::memory_order_release); }
  bool Terminated() const noexcept { return terminated_.load(std::memory_order_acquire); }

  // Waits until Execute() has returned; returns at once when the thread was
  // never started.
  void WaitFor();

  // True once Execute() has returned (or ended with an exception).
  bool Finished() const noexcept { return finished_.load(std::memory_order_acquire); }

  // The thread's exit code, set by Execute() through SetReturnValue().
  std::int32_t ReturnValue() const noexcept { return returnValue_.load(std::memory_order_acquire); }

  // An exception that escaped Execute(), kept here instead of ending the
  // process; null when none did. Read it after WaitFor().
  std::exception_ptr FatalException() const noexcept { return fatalException_; }

 protected:
  TThread() = default;

  virtual void Execute() = 0;

  void SetReturnValue(std::int32_t value) noexcept {
    returnValue_.store(value, std::memory_order_release);
  }

  // Terminate(), then WaitFor().
  void TerminateAndWait();

 private:
  void Run() noexcept;

  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<std::int32_t> returnValue_{0};
  std::exception_ptr fatalException_;  // written by the thread before finished_
};

enum class ThreadPriority { Normal, TimeCritical };

// Sets the calling thread's priority. TimeCritical is the highest priority
// of ordinary (not real-time) scheduling that the system allows; failures
// are silent (the thread runs on at the priority it had).
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
