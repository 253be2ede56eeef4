#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "acquisition/DataThread.h"
#include "control/RunWindow.h"
#include "logging/RunSettings.h"

namespace control {

// A setting the operator must correct; the window shows the message in its
// error box.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RunState { Idle, Preparing, Running, Stopping, Stranded };

// The Go and Stop commands of the main window. They own the transfer
// thread of the current run and the run's settings. Window thread only.
class RunCommands {
 public:
  explicit RunCommands(RunWindow& window);
  // Ends whatever is left, as Shutdown() does.
  ~RunCommands();
  RunCommands(const RunCommands&) = delete;
  RunCommands& operator=(const RunCommands&) = delete;

  // Go: reads and checks the settings, prepares the board, starts the
  // transfer thread and then the board. Throws SettingsError (after
  // re-enabling the settings, with nothing sent to the board) when a
  // setting is refused.
  void GoButtonClick();

  // Stop: stops the board, ends the transfer thread (which lets the writer
  // drain) and returns to Idle; a failed board stop leaves the run Stranded.
  void StopButtonClick();

  // For closing the window: a running run is stopped as Stop does; a
  // stranded one is ended. Afterwards no worker thread is left.
  void Shutdown();

  RunState State() const noexcept { return state_; }
  // The current run's settings (filled by Go).
  const logging::TRunSettings& RunSettings() const noexcept { return runSettings_; }

 private:
  RunWindow& window_;
  logging::TRunSettings runSettings_;
  std::unique_ptr<acquisition::TDataThread> DataThread;
  RunState state_ = RunState::Idle;
};

}  // namespace control
