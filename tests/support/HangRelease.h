#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/Mutex.h"
#include "support/PollUntil.h"

namespace testing_support {

// For a test that holds the disk while the code under test must find its
// own way out: should it not, and the test hang past `deadline`, `release`
// runs on a thread of its own (letting the held calls go), so that the test
// ends and tells instead of hanging. Nothing is judged by it.
class HangRelease {
 public:
  explicit HangRelease(std::function<void()> release, std::chrono::milliseconds deadline = kHangDeadline)
      : thread_([this, release = std::move(release), deadline] {
          const auto until = std::chrono::steady_clock::now() + deadline;
          {
            platform::MutexLock lock(mutex_);
            while (!done_ && ended_.WaitUntil(until)) {
            }
            if (done_) return;
          }
          release();
        }) {}
  ~HangRelease() {
    {
      platform::MutexLock lock(mutex_);
      done_ = true;
      ended_.SignalAll();
    }
    thread_.join();
  }
  HangRelease(const HangRelease&) = delete;
  HangRelease& operator=(const HangRelease&) = delete;

 private:
  platform::Mutex mutex_;
  platform::CondVar ended_{mutex_};
  bool done_ GUARDED_BY(mutex_) = false;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace testing_support
