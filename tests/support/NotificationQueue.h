#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "platform/Window.h"

namespace testing_support {

// One notification as a window sees it.
struct Notification {
  std::uint32_t Msg = 0;
  std::string Text;         // WM_LOGTEXT, WM_DEPTHTEXT
  std::intptr_t Depth = 0;  // WM_QUEUEDEPTH (and 0 for WM_WRITEFAILED)
};

// A window without a screen, for tests and benchmarks: a registered handle
// whose posted notifications queue up until taken. It adopts each posted text as it
// arrives, so none is leaked. Thread-safe.
class NotificationQueue final : public platform::MessageSink {
 public:
  NotificationQueue();
  ~NotificationQueue();
  NotificationQueue(const NotificationQueue&) = delete;
  NotificationQueue& operator=(const NotificationQueue&) = delete;

  platform::WindowHandle Handle() const noexcept { return handle_; }

  // Everything posted so far, oldest first; does not wait.
  std::vector<Notification> TakeAll();

  // The oldest notification, waiting up to `timeout` for one.
  std::optional<Notification> Take(std::chrono::milliseconds timeout);

  void Deliver(const platform::Message& message) override;

 private:
  static Notification Decode(const platform::Message& message);

  platform::Mutex mutex_;
  platform::CondVar posted_{mutex_};
  std::deque<Notification> pending_ GUARDED_BY(mutex_);
  platform::WindowHandle handle_;
};

}  // namespace testing_support
