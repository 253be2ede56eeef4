/*
 * Commands and mailbox drains run inside the error box guard, which shows their exceptions.
 */
#include "ui/common/LoggerWindow.h"

namespace ui {

void LoggerWindow::ProcessMessages() {
  if (PumpEvents()) Guarded([this] { mailbox_.Drain(*this); });
}

void LoggerWindow::EndRun() {
  Guarded([this] { commands_.Shutdown(); });
  platform::UnregisterWindow(handle_);
}

bool LoggerWindow::StopForClosing() {
  // Stays true when Shutdown throws, so a failed stop cannot keep the window open.
  bool mayClose = true;
  Guarded([this, &mayClose] { mayClose = commands_.Shutdown(); });
  return mayClose;
}

void LoggerWindow::PressStop() {
  Guarded([this] { StopButtonClick(); });
}

}  // namespace ui
