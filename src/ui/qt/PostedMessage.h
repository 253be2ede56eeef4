#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>
#include <string>

// A worker thread's notification on its way to the window's thread. Created
// on the posting thread and queued with QCoreApplication::postEvent; Qt owns
// it from then on, so a text still queued when the window goes is freed
// with the event.
class TPostedMessage final : public QEvent {
 public:
  // The event type, registered once per process.
  static QEvent::Type EventType();

  TPostedMessage(std::uint32_t msg, std::intptr_t lParam, std::unique_ptr<std::string> text)
      : QEvent(EventType()), Msg(msg), LParam(lParam), Text(std::move(text)) {}

  const std::uint32_t Msg;
  const std::intptr_t LParam;
  // WM_LOGTEXT: the adopted text; null for other messages.
  std::unique_ptr<std::string> Text;
};
