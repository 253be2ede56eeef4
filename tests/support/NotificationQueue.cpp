/*
 * Takes posted messages in through Deliver, turns each into a Notification and queues it under
 * mutex_ until Take or TakeAll moves it out.
 */
#include "support/NotificationQueue.h"

#include "logging/Notifications.h"

namespace testing_support {


// handle_ is declared last, so the mutex and queue already exist when registration makes
// deliveries possible.
NotificationQueue::NotificationQueue() : handle_(platform::RegisterWindow(*this)) {}

NotificationQueue::~NotificationQueue() { platform::UnregisterWindow(handle_); }

Notification NotificationQueue::Decode(const platform::Message& message) {
  Notification n{message.Msg, {}, 0};
  // Adopting takes over the message's text, so each message must be decoded just once.
  if (logging::CarriesText(message.Msg)) n.Text = *logging::AdoptText(message);
  else n.Depth = message.LParam;
  return n;
}

void NotificationQueue::Deliver(const platform::Message& message) {
  // Texts are adopted on arrival, so nothing is left to free at the end.
  Notification n = Decode(message);
  {
    platform::MutexLock lock(mutex_);
    pending_.push_back(std::move(n));
  }
  posted_.SignalAll();
}

std::vector<Notification> NotificationQueue::TakeAll() {
  platform::MutexLock lock(mutex_);
  std::vector<Notification> all(std::make_move_iterator(pending_.begin()),
                                std::make_move_iterator(pending_.end()));
  pending_.clear();
  return all;
}

std::optional<Notification> NotificationQueue::Take(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  platform::MutexLock lock(mutex_);
  while (pending_.empty()) {
    // Looks at the queue again after a timeout, so a notification arriving right at the deadline
    // is still returned.
    if (!posted_.WaitUntil(deadline) && pending_.empty()) return std::nullopt;
  }
  Notification n = std::move(pending_.front());
  pending_.pop_front();
  return n;
}

}  // namespace testing_support
