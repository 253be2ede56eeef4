/*
 * Ties the toolkit's events, the mailbox and the run commands together, showing handler exceptions
 * as error boxes.
 */
#include "ui/common/LoggerWindow.h"

#include "format/RunRecordFields.h"

namespace ui {

void LoggerWindow::ProcessMessages() {
  if (PumpEvents()) Guarded([this] { mailbox_.Drain(*this); });
}

void LoggerWindow::EndRun() {
  // Guarded lets no exception out, so the handle is unregistered even after a failed Shutdown.
  Guarded([this] { commands_.Shutdown(); });
  platform::UnregisterWindow(handle_);
}

bool LoggerWindow::StopForClosing() {
  // Stays true when Shutdown throws before the assignment.
  bool mayClose = true;
  Guarded([this, &mayClose] { mayClose = commands_.Shutdown(); });
  return mayClose;
}

void LoggerWindow::Halt(std::string_view cause, const std::vector<std::string>& lines) {
  commands_.Halting(cause, lines);
  Guarded([this] { StopButtonClick(); });
}

void LoggerWindow::EndingOnRequest() { commands_.EndsBecause(format::record::kHowSignal); }

}  // namespace ui
