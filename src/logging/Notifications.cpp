/*
 * Posts worker-thread notifications to a window, either as a plain number or as a heap string
 * whose pointer travels in the message until AdoptText takes it back.
 */
#include "logging/Notifications.h"

namespace logging {
namespace {

bool PostText(platform::WindowHandle window, std::uint32_t msg, std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  // Ownership passes only after a successful post; on failure `owned` still holds the text and
  // frees it on return.
  if (!platform::PostMessage(window, msg, 0, reinterpret_cast<std::intptr_t>(owned.get()))) return false;
  (void)owned.release();  // the window owns it now
  return true;
}

}  // namespace

bool PostLogText(platform::WindowHandle window, std::string line) { return PostText(window, WM_LOGTEXT, std::move(line)); }

bool PostQueueDepth(platform::WindowHandle window, std::size_t depth) {
  return platform::PostMessage(window, WM_QUEUEDEPTH, 0, static_cast<std::intptr_t>(depth));
}

bool PostWriteFailed(platform::WindowHandle window) {
  return platform::PostMessage(window, WM_WRITEFAILED, 0, 0);
}

bool PostDepthText(platform::WindowHandle window, std::string text) {
  return PostText(window, WM_DEPTHTEXT, std::move(text));
}

// Call once per message: a second adoption would free the same string twice.
std::unique_ptr<std::string> AdoptText(const platform::Message& message) {
  return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(message.LParam));
}

}  // namespace logging
