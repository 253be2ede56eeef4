/*
 * Reserves one event type on first use, whichever thread asks first.
 */
#include "ui/qt/PostedMessage.h"

QEvent::Type TPostedMessage::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
