#pragma once

#include <string>
#include <utility>

#include "control/RunCommands.h"
#include "control/RunWindow.h"
#include "platform/Window.h"
#include "ui/common/BoardList.h"
#include "ui/common/ChannelRule.h"
#include "ui/common/ErrorBoxRules.h"
#include "ui/common/NotificationHandlers.h"
#include "ui/common/NotificationMailbox.h"
#include "ui/common/WindowRules.h"

namespace ui {

// The logger's window as both faces (TMainForm) share it beside their
// toolkit: it owns the Go and Stop commands, the mailbox the worker
// threads' notifications wait in and the registered handle, and does what
// both do alike: the buttons' handlers, Stop pressed by a halt, closing
// during a run, ProcessMessages. A face makes the controls and implements
// the rest with its toolkit.
//
// Everything but Deliver() runs on the window's thread.
class LoggerWindow : public control::RunWindow,
                     public platform::MessageSink,
                     public NotificationTarget,
                     public BoardListView,
                     public ChannelFields {
 public:
  LoggerWindow(const LoggerWindow&) = delete;
  LoggerWindow& operator=(const LoggerWindow&) = delete;

  // control::RunWindow
  platform::WindowHandle Handle() final { return handle_; }
  // The toolkit's pending events, then the mailbox: whatever the pace, a
  // Stop waiting for its run takes its notifications here, and the window
  // shows all that was posted before this returned.
  void ProcessMessages() final;

  // platform::MessageSink: runs on the posting thread and only puts the
  // message in the mailbox.
  void Deliver(const platform::Message& message) final { mailbox_.Deliver(message); }

  const control::RunCommands& Commands() const noexcept { return commands_; }

  // The system asked the program to end (a quit signal): the run's record
  // gives that as the run's end, the close that follows ending it.
  void EndingOnRequest();

 protected:
  // Each run's log file is created on `env`, which must outlive the window,
  // and kept durable at the pace of `timings` (shorter only in tests).
  explicit LoggerWindow(platform::Env& env, const logging::TDiskTimings& timings = {})
      : commands_(*this, env, timings) {}
  ~LoggerWindow() = default;

  // The button handlers, run through the error box guard. Virtual so a
  // test can stand in for the commands.
  virtual void GoButtonClick() { commands_.GoButtonClick(); }
  virtual void StopButtonClick() { commands_.StopButtonClick(); }
  // Shows `text` (UTF-8, already final, see ErrorBoxText) in the error box.
  // Virtual so a test can record instead of showing a box.
  virtual void ShowError(const std::string& text) = 0;

  // The toolkit's part of ProcessMessages: every pending event of the
  // thread handled; false when the thread's quit request came, which ends
  // the processing.
  virtual bool PumpEvents() = 0;
  // The mailbox's wake-up, on the posting thread: asks the window's thread
  // to call mailbox_.WokenUp soon; false when the system refused the post.
  virtual bool PostWakeUp() = 0;

  // Runs a handler; an exception that leaves it is shown in the error box
  // and the window carries on.
  template <typename Handler>
  void Guarded(Handler&& handler) {
    RunGuarded(std::forward<Handler>(handler), [this](const std::string& text) { ShowError(text); });
  }

  // Fills the board list, once the controls are made.
  void FormCreate() { FillBoardList(*this); }
  void DifferentialCheckClick() { FollowDifferential(*this); }

  // The face's destructor's first step: a run still going posts to this
  // window, so it is ended while the window can take its notifications;
  // then the handle refuses posts.
  void EndRun();
  // Closing: a run still going is stopped as Stop does (every buffer handed
  // over written, the file closed); a failed stop is shown, and the window
  // may go. False while a Stop waits for its run further up the stack: the
  // close is refused, and that Stop closes the window once it has finished.
  bool StopForClosing();

  // ui::NotificationTarget: the lines said, then Stop pressed through the
  // error box guard.
  void Halt(std::string_view cause, const std::vector<std::string>& lines) final;

  RunLogLines runLog_;
  // Outlives the handle's registration, so no Deliver reaches it once gone;
  // frees the texts still in it.
  NotificationMailbox mailbox_{[this] { return PostWakeUp(); }};
  control::RunCommands commands_;
  platform::WindowHandle handle_ = platform::kNoWindow;
};

}  // namespace ui
