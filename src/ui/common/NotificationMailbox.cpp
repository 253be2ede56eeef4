#include "ui/common/NotificationMailbox.h"

#include <algorithm>
#include <utility>

#include "logging/Notifications.h"

namespace ui {
namespace {

// The window as the handlers see it during a drain: the backlog label is
// set through the label's rule (BacklogLabel).
class LabelRuled final : public NotificationTarget {
 public:
  LabelRuled(NotificationTarget& window, BacklogLabel& label) : window_(window), label_(label) {}

  void AppendLog(const std::string& line) override { window_.AppendLog(line); }
  void ShowDepth(const std::string& text) override { label_.ShowBacklog(window_, text); }
  bool StopEnabled() override { return window_.StopEnabled(); }
  void Halt(std::string_view cause, const std::vector<std::string>& lines) override { window_.Halt(cause, lines); }

 private:
  NotificationTarget& window_;
  BacklogLabel& label_;
};

}  // namespace

NotificationMailbox::NotificationMailbox(WakeUp wakeUp) : wakeUp_(std::move(wakeUp)) {}

void NotificationMailbox::Deliver(const platform::Message& message) {
  if (!IsNotification(message.Msg)) return;
  // The text is ours from here on, whatever follows.
  std::unique_ptr<std::string> text = AdoptNotificationText(message);
  platform::MutexLock lock(mutex_);
  if (message.Msg == logging::WM_QUEUEDEPTH && !entries_.empty() && entries_.back().Msg == logging::WM_QUEUEDEPTH) {
    Entry& run = entries_.back();
    run.Latest = message.LParam;
    run.Highest = std::max(run.Highest, message.LParam);
  } else {
    entries_.push_back(Entry{message.Msg, message.LParam, message.LParam, std::move(text)});
  }
  // Under the lock, so that of two posters only one wakes the window. A
  // refused wake-up is tried again by the next notification.
  if (!wakeUpPosted_ && !ticking_) wakeUpPosted_ = wakeUp_();
}

std::optional<NotificationMailbox::Entry> NotificationMailbox::TakeOldest() {
  platform::MutexLock lock(mutex_);
  if (entries_.empty()) return std::nullopt;
  Entry oldest = std::move(entries_.front());
  entries_.pop_front();
  return oldest;
}

std::size_t NotificationMailbox::Drain(NotificationTarget& window) {
  LabelRuled target(window, backlogLabel_);
  std::size_t handled = 0;
  while (std::optional<Entry> next = TakeOldest()) {
    ++handled;
    if (next->Msg == logging::WM_QUEUEDEPTH) {
      HandleQueueDepths(target, next->Latest, next->Highest);
    } else if (next->Msg == logging::WM_DEPTHTEXT) {
      if (next->Text) backlogLabel_.ShowDiskWait(window, *next->Text);
    } else {
      HandleNotification(target, next->Msg, std::move(next->Text));
    }
  }
  return handled;
}

std::chrono::milliseconds NotificationMailbox::WokenUp(NotificationTarget& window) {
  {
    platform::MutexLock lock(mutex_);
    wakeUpPosted_ = false;
    ticking_ = true;
  }
  Drain(window);
  return kDrainFramePeriod;
}

std::chrono::milliseconds NotificationMailbox::DrainTick(NotificationTarget& window) {
  const bool found = Drain(window) > 0;
  // A tick that found work keeps the frame pace, and the ticks, not
  // wake-ups, take what comes next; one that found none hands back to the
  // wake-ups.
  platform::MutexLock lock(mutex_);
  ticking_ = found || !entries_.empty();
  return ticking_ ? kDrainFramePeriod : kDrainIdlePeriod;
}

void NotificationMailbox::Discard() {
  std::deque<Entry> left;
  {
    platform::MutexLock lock(mutex_);
    left.swap(entries_);
  }
}

std::size_t NotificationMailbox::Waiting() {
  platform::MutexLock lock(mutex_);
  return entries_.size();
}

}  // namespace ui
