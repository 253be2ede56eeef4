/*
 * Registers the event type on first call; the static's initialisation is thread-safe.
 */
#include "ui/qt/MailboxWakeUp.h"

QEvent::Type TMailboxWakeUp::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
