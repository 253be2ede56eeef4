/*
 * Carries the worker threads' reports to a window as posted messages, a number inside lParam
 * itself and a text as a pointer to a heap string.
 */
#include "logging/Notifications.h"

namespace logging {

bool PostLogText(platform::WindowHandle window, std::string line) {
  auto text = std::make_unique<std::string>(std::move(line));
  if (!platform::PostMessage(window, WM_LOGTEXT, 0, reinterpret_cast<std::intptr_t>(text.get()))) {
    return false;
  }
  (void)text.release();  // the window owns it now
  return true;
}

bool PostQueueDepth(platform::WindowHandle window, std::size_t depth) {
  return platform::PostMessage(window, WM_QUEUEDEPTH, 0, static_cast<std::intptr_t>(depth));
}

bool PostWriteFailed(platform::WindowHandle window) {
  return platform::PostMessage(window, WM_WRITEFAILED, 0, 0);
}

// Call it once for each WM_LOGTEXT and for no other message: a second owner would free the string
// twice.
std::unique_ptr<std::string> AdoptLogText(const platform::Message& message) {
  return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(message.LParam));
}

}  // namespace logging
