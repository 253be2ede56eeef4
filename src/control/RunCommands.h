#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "control/RunWindow.h"
#include "logging/DiskTimings.h"
#include "logging/DurabilityWaiver.h"
#include "logging/RunRecord.h"
#include "logging/RunSettings.h"
#include "platform/Env.h"

namespace acquisition {
class TDataThread;
}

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
  // Each run's log file is created on `env` and kept durable at the pace
  // of `timings` (shorter only in tests); `window` and `env` must outlive
  // the commands.
  RunCommands(RunWindow& window, platform::Env& env, const logging::TDiskTimings& timings = {});
  // Ends whatever is left, as Shutdown() does.
  ~RunCommands();

  // Go: reads and checks the settings, prepares the board, starts the
  // transfer thread and then the board. Throws SettingsError (after
  // re-enabling the settings, with nothing sent to the board) when a
  // setting is refused. Does nothing while a run is going or stopping (a
  // click that reached the window's event loop late).
  void GoButtonClick();

  // Stop: stops the board, ends the transfer thread (which lets the writer
  // drain) and returns to Idle, the run's last lines shown; a failed board
  // stop leaves the run Stranded.
  // Does nothing unless a run is going, so a second Stop reaching the event
  // loop while one waits cannot end the run under it.
  void StopButtonClick();

  // For closing the window. Returns true when the window may close: a
  // running run has been stopped as Stop does and a stranded one ended, so
  // no worker thread is left. Returns false while a Stop waits for its run
  // further up the stack (a close handled by that Stop's message
  // processing): that Stop finishes first and then asks the window to close
  // again (RunWindow::Close). Such a close also waives durability: should
  // the Stop be waiting on a stalled disk, it stops waiting for the disk
  // once every buffer received is written to the system.
  bool Shutdown();

  // The run's end has a reason other than the operator's Stop or close
  // (format::record::kHowSignal: the program was asked to end), for the
  // run's record; the next Go forgets it.
  void EndsBecause(std::string_view how);
  // A halt the window decided on (a backlog, a failed write): `lines` go
  // to the run log and the record, with `cause`, before the window presses
  // Stop.
  void Halting(std::string_view cause, const std::vector<std::string>& lines);

  RunState State() const noexcept { return state_; }
  // The current run's settings (filled by Go).
  const logging::TRunSettings& RunSettings() const noexcept { return runSettings_; }

 private:
  RunWindow& window_;
  platform::Env& env_;
  const logging::TDiskTimings timings_;
  logging::TRunSettings runSettings_;
  // The window's run log, and the record of the run being prepared or run.
  class SaidLines final : public RunLogTarget {
   public:
    explicit SaidLines(RunWindow& window) : window_(window) {}
    void AppendLog(const std::string& line) override;
    logging::TRunRecord* Record = nullptr;

   private:
    RunWindow& window_;
  };
  SaidLines said_{window_};
  // The last run's record: declared before DataThread, so it outlives the
  // threads that feed it; replaced at Go once the last run has ended.
  std::unique_ptr<logging::TRunRecord> record_;
  std::string_view endReason_;
  // Read by the current run's threads: declared before DataThread, so it
  // outlives them.
  logging::DurabilityWaiver waiver_;
  std::unique_ptr<acquisition::TDataThread> DataThread;
  RunState state_ = RunState::Idle;
  // Stop is processing messages while its run drains: whatever those
  // messages run must leave DataThread alone.
  bool waiting_ = false;
  // Shutdown is stopping the run itself: a close meanwhile needs no repeat.
  bool shuttingDown_ = false;
  // A close arrived during the wait; repeated once the Stop is done.
  bool closeDeferred_ = false;
};

}  // namespace control
