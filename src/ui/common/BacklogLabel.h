#pragma once

#include <string>

#include "ui/common/NotificationHandlers.h"

namespace ui {

// What the backlog label shows: the queue's length (DepthLabelText), or,
// while the run's end waits for the disk, that wait's figures (WM_DEPTHTEXT)
// until the wait ends (an empty text) and the length shows again. A text
// the label shows already is not set again: a label redraws on every set.
// Window thread only.
class BacklogLabel {
 public:
  void ShowBacklog(NotificationTarget& window, const std::string& text);
  void ShowDiskWait(NotificationTarget& window, const std::string& text);

 private:
  void Show(NotificationTarget& window, const std::string& text);

  std::string shown_;    // as last set; the label starts empty
  std::string backlog_;  // the length's text as last reported
  bool diskWait_ = false;
};

}  // namespace ui
