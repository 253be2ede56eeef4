#include "ui/qt/QuitSignals.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>

#include <utility>

#include "platform/Env.h"

TQuitSignals::TQuitSignals(QWidget& window, std::function<void()> onRequest)
    : window_(&window),
      onRequest_(std::move(onRequest)),
      notifier_(std::make_unique<QSocketNotifier>(static_cast<qintptr>(requests_.Handle()), QSocketNotifier::Read)) {
  window.installEventFilter(this);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    requests_.Clear();
    Request();
  });
  platform::FailWritesPastFileSizeLimit();
}

TQuitSignals::~TQuitSignals() = default;

void TQuitSignals::Request() {
  if (onRequest_) onRequest_();
  if (quitting_ && window_ != nullptr && window_->isVisible()) {
    // Again while the window's close waits for its run's end: Qt takes no
    // second close of a window that is closing, so the window gets the
    // close event itself, which stops the wait for a stalled disk.
    QCloseEvent again;
    QCoreApplication::sendEvent(window_, &again);
    return;
  }
  quitting_ = true;
  // close() runs the window's closeEvent, which stops a run and waits for
  // its file before the window goes; a refused or deferred close leaves
  // the loop running until the window does close (see eventFilter).
  if (window_ == nullptr || window_->close()) QCoreApplication::quit();
}

bool TQuitSignals::eventFilter(QObject* watched, QEvent* event) {
  // The window closing later, once whatever deferred the close is done.
  if (quitting_ && watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) {
    QCoreApplication::quit();
  }
  return QObject::eventFilter(watched, event);
}
