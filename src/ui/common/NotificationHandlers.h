#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Window.h"

namespace ui {

// What the handlers of the worker threads' notifications need of a window.
// All calls come on the window's own thread.
class NotificationTarget {
 public:
  // Appends one line to the run log.
  virtual void AppendLog(const std::string& line) = 0;
  // Sets the text of the backlog label (DepthLabel).
  virtual void ShowDepth(const std::string& text) = 0;
  // Whether StopButton is enabled: from the end of a Go that started a run
  // until the next Stop begins.
  virtual bool StopEnabled() = 0;
  // Halts the run: `lines` go to the run log and the run's record, with
  // the halt's `cause` (format::record::kHow...), then Stop is pressed as
  // the operator would press it (StopButtonClick runs, through the
  // window's error box guard).
  virtual void Halt(std::string_view cause, const std::vector<std::string>& lines) = 0;

 protected:
  ~NotificationTarget() = default;
};

// The backlog label's text for a queue of `count` buffers: empty for 0,
// otherwise "Backed Up " and the count.
std::string DepthLabelText(std::intptr_t count);

// Whether `msg` is one of the notifications a window takes; a window's
// MessageSink drops any other message.
bool IsNotification(std::uint32_t msg);

// The receiving side of a post, on the posting thread: the text of a
// WM_LOGTEXT, adopted (from here on its owner frees it on every path);
// null for the other notifications.
std::unique_ptr<std::string> AdoptNotificationText(const platform::Message& message);

// Handles one notification (logging/Notifications.h) but WM_QUEUEDEPTH and
// WM_DEPTHTEXT (the backlog label's, BacklogLabel) on the window's thread:
// WM_LOGTEXT appends `text` (adopted from the message, freed on return);
// WM_WRITEFAILED halts a run. Other messages are ignored.
void HandleNotification(NotificationTarget& window, std::uint32_t msg, std::unique_ptr<std::string> text);

// Handles a run of WM_QUEUEDEPTH taken together: shows `latest` as the
// backlog, and halts a run as a depth of `highest` (the highest of the run)
// would, at 256 or more, so that no depth of 256 or more goes unexamined.
// One depth is a run of its own.
void HandleQueueDepths(NotificationTarget& window, std::intptr_t latest, std::intptr_t highest);

}  // namespace ui
