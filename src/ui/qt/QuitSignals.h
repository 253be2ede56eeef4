#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/Process.h"

// Ends the program as the operator does when the system asks it to end (on
// Linux SIGTERM, SIGINT and SIGHUP; a signal inherited as ignored stays
// ignored): the window is closed as its close button closes it (a run is
// stopped as Stop stops it, every buffer handed over written) and then the
// event loop ends, so the program exits normally. A window that defers the
// close ends the loop once it does close. A second request while the close
// still waits (a stalled disk) closes the window again, which stops the
// wait for the disk once every buffer received is written.
//
// Lives on the window's thread, which gets the requests from its event
// loop, through a notifier on the platform's readable handle. One at a time
// per process; the system's default handling returns with its destruction.
class TQuitSignals final : public QObject {
  Q_OBJECT

 public:
  // `onRequest`, if given, runs first at each request.
  explicit TQuitSignals(QWidget& window, std::function<void()> onRequest = {});
  ~TQuitSignals() override;
  TQuitSignals(const TQuitSignals&) = delete;
  TQuitSignals& operator=(const TQuitSignals&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Request();

  QPointer<QWidget> window_;
  std::function<void()> onRequest_;
  bool quitting_ = false;
  // Throws std::system_error when the system refuses.
  platform::QuitRequests requests_;
  // Declared after requests_: it stops watching before the handle goes.
  std::unique_ptr<QSocketNotifier> notifier_;
};
