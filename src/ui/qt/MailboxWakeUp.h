#pragma once

#include <QEvent>

// Asks the window, from a posting thread, to drain its notification
// mailbox (ui::NotificationMailbox) on its own thread. It carries nothing:
// the notifications wait in the mailbox, so one still queued when the
// window goes holds nothing to free.
class TMailboxWakeUp final : public QEvent {
 public:
  // The event type, registered once per process.
  static QEvent::Type EventType();

  TMailboxWakeUp() : QEvent(EventType()) {}
};
