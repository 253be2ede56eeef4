/*
 * Chooses between two texts for one label and drops repeats before they reach the window.
 */
#include "ui/common/BacklogLabel.h"

namespace ui {

void BacklogLabel::ShowBacklog(NotificationTarget& window, const std::string& text) {
  // Stored during a disk wait too, so its end shows the latest length.
  backlog_ = text;
  if (!diskWait_) Show(window, text);
}

void BacklogLabel::ShowDiskWait(NotificationTarget& window, const std::string& text) {
  diskWait_ = !text.empty();
  Show(window, diskWait_ ? text : backlog_);
}

void BacklogLabel::Show(NotificationTarget& window, const std::string& text) {
  if (text == shown_) return;
  shown_ = text;
  window.ShowDepth(text);
}

}  // namespace ui
