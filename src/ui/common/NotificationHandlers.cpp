#include "ui/common/NotificationHandlers.h"

#include <algorithm>

#include "format/RunRecordFields.h"
#include "logging/Notifications.h"

namespace ui {
namespace {

constexpr auto kHaltDepth = static_cast<std::intptr_t>(logging::kHaltBacklog);

void WMWriteFailed(NotificationTarget& window) {
  // The writer has already said why; nothing more reaches the file, so the
  // board must not run on. Only a run still going is halted.
  if (window.StopEnabled()) {
    window.Halt(format::record::kHowWriteFailed, {"Log file could not be written. Halting."});
  }
}

}  // namespace

bool IsNotification(std::uint32_t msg) {
  return msg == logging::WM_LOGTEXT || msg == logging::WM_QUEUEDEPTH || msg == logging::WM_WRITEFAILED ||
         msg == logging::WM_DEPTHTEXT;
}

std::unique_ptr<std::string> AdoptNotificationText(const platform::Message& message) {
  return logging::CarriesText(message.Msg) ? logging::AdoptText(message) : nullptr;
}

std::string DepthLabelText(std::intptr_t count) {
  return count == 0 ? std::string() : "Backed Up " + std::to_string(count);
}

void HandleNotification(NotificationTarget& window, std::uint32_t msg, std::unique_ptr<std::string> text) {
  switch (msg) {
    case logging::WM_LOGTEXT:
      if (text) window.AppendLog(*text);
      break;
    case logging::WM_WRITEFAILED: WMWriteFailed(window); break;
    default: break;
  }
}

void HandleQueueDepths(NotificationTarget& window, std::intptr_t latest, std::intptr_t highest) {
  // The label first, so it shows the backlog as it stands when the run is
  // halted (for one depth, the count that halted it).
  window.ShowDepth(DepthLabelText(latest));
  // Stop is enabled exactly while a run goes and no Stop has begun, so a
  // backlog reported during the halt starts no second one.
  if (std::max(latest, highest) >= kHaltDepth && window.StopEnabled()) {
    window.Halt(format::record::kHowHaltBacklog,
                {"Logging too backed up, risk of memory overflow. Halting.",
                 "May need to use a smaller log format(raw is smallest), or log to a faster drive."});
  }
}

}  // namespace ui
