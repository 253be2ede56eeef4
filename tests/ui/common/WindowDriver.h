#pragma once

// A logger window as the window tests both faces share drive it
// (WindowTest.cpp): as an operator does (clicks, keys, typing, the focus),
// and as the worker threads and the Go and Stop commands do (RunWindow).
// Each face's test program implements it over its own window (Qt:
// tests/ui/QtWindowDriver.h, Windows: tests/ui/win32/Win32WindowDriver.h)
// and runs the shared tests with it, by the TheFace() it defines.
//
// The window's Go and Stop handlers and its error box are replaced by
// recorders; with RealCommands the real commands run after recording, for
// whole runs on the simulated board.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/RunCommands.h"
#include "control/RunWindow.h"
#include "logging/DiskTimings.h"
#include "platform/Env.h"
#include "ui/common/WindowRules.h"

namespace window_tests {

enum class Key { Enter, KeypadEnter, Escape, Tab };

// A rectangle in the window's client area.
struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  bool operator==(const Rect&) const = default;
};

struct Recorders {
  int GoClicks = 0;
  int StopClicks = 0;
  // The error box's texts, UTF-8.
  std::vector<std::string> Errors;
  // Run by the recorders when set.
  std::function<void()> OnGo;
  std::function<void()> OnStop;
  // Run with each line once the run log shows it.
  std::function<void(const std::string&)> OnLogLine;
  bool RealCommands = false;

  // What a test window's click handlers do: count, run the hook, then the
  // window's real handler when RealCommands.
  void Go(const std::function<void()>& real) { Record(GoClicks, OnGo, real); }
  void Stop(const std::function<void()>& real) { Record(StopClicks, OnStop, real); }

 private:
  void Record(int& clicks, const std::function<void()>& hook, const std::function<void()>& real) {
    ++clicks;
    if (hook) hook();
    if (RealCommands) real();
  }
};

class WindowDriver {
 public:
  virtual ~WindowDriver() = default;

  virtual Recorders& Recorded() = 0;
  virtual control::RunWindow& Window() = 0;
  virtual const control::RunCommands& Commands() const = 0;

  // Shows the window as start-up does, and makes it the active one.
  virtual void Show() = 0;
  // Whether the window is still open (not closed or destroyed).
  virtual bool IsOpen() const = 0;
  // Closes the window from the next message processing on, as the close
  // box does while whatever runs now goes on.
  virtual void QueueClose() = 0;
  // Closes the window now, as the close box does; whether it closed.
  virtual bool Close() = 0;
  // Whether closing destroys the window at once (the Windows dialog) rather
  // than hiding it until it is deleted (the Qt window).
  virtual bool ClosingDestroys() const = 0;
  // Deletes the window, as the program's end does; of the driver only
  // IsOpen() and NotificationQueued() are left to ask.
  virtual void Delete() = 0;
  // Whether the thread's queue still holds a notification for the window.
  virtual bool NotificationQueued() = 0;

  // The operator's hand: a click on a button or box, an item of a radio
  // group chosen, a field's text set, text typed into the run log, a key
  // pressed on a control through the window's message loop.
  virtual void Click(ui::Control control) = 0;
  virtual void Select(ui::Control group, int index) = 0;
  virtual void SetText(ui::Control control, const std::string& text) = 0;
  virtual void TypeIntoRunLog(const std::string& text) = 0;
  virtual void PressKey(ui::Control target, Key key) = 0;
  // Where the keyboard's focus is, a radio group being one stop; none
  // outside the window's controls. And the focus put on a control.
  virtual std::optional<ui::Control> Focused() const = 0;
  virtual void Focus(ui::Control control) = 0;

  // What the window shows: a control's text (a group's caption, a label's,
  // a field's, a button's), the run log's lines (an empty log has none),
  // the texts of a radio group's items, whether a control is enabled.
  virtual std::string Text(ui::Control control) const = 0;
  virtual std::vector<std::string> RunLogLines() const = 0;
  virtual std::vector<std::string> ItemTexts(ui::Control group) const = 0;
  virtual bool Enabled(ui::Control control) const = 0;
  // The window's title, and whether it has an icon.
  virtual std::string Title() const = 0;
  virtual bool HasIcon() const = 0;

  // The client area's size and a control's place in it (at 96 dpi), and
  // the window resized to a client area of that size.
  virtual Rect ClientArea() const = 0;
  virtual Rect Placed(ui::Control control) const = 0;
  virtual void ResizeClientArea(int width, int height) = 0;
  // Leaves a picture of the window as shown, for a person to look at,
  // where the face's toolkit can take one.
  virtual void SavePicture(const std::string& name) = 0;

  // Handles the window's events until `done`; false on the hang guard.
  virtual bool Until(const std::function<bool()>& done) = 0;
  // A key queued as the system queues the operator's input, taken by the
  // window's own loop; InputWaiting() until it was. UntilAsTheSystemRuns
  // runs that loop as the program's would, input after the posted
  // messages (see the faces' drivers).
  virtual void QueueInput(ui::Control target, Key key) = 0;
  virtual bool InputWaiting() const = 0;
  virtual bool UntilAsTheSystemRuns(const std::function<bool()>& done) = 0;
};

// A face's window, made for one test; a name for the test's name. Make's
// runs create their files on the system's; MakeOn's on `env`, which must
// outlive the window, at the pace of `timings`.
struct Face {
  const char* Name;
  std::unique_ptr<WindowDriver> (*Make)();
  std::unique_ptr<WindowDriver> (*MakeOn)(platform::Env& env, const logging::TDiskTimings& timings);
};

// The face the test program is built for; each program defines it.
Face TheFace();

}  // namespace window_tests
