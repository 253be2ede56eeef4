/*
 * A pure text rule picks the new channel count, and the window's field is written only when there
 * is one.
 */
#include "ui/common/ChannelRule.h"

#include <cstdint>

#include "platform/TextConversions.h"

namespace ui {

std::optional<std::string> ChannelTextForDifferential(bool checked, std::string_view channelText) {
  const std::optional<std::int32_t> count = platform::TextToInt32(channelText);
  if (!count) return std::nullopt;
  if (checked) {
    // The cast turns -1 into 4294967295, so it becomes "4" too, while 0 to 4 stay.
    if (static_cast<std::uint32_t>(*count) > 4) return "4";
  } else if (*count == 4) {
    return "8";
  }
  return std::nullopt;
}

void FollowDifferential(ChannelFields& window) {
  if (const std::optional<std::string> text = ChannelTextForDifferential(window.Differential(), window.ChannelText())) {
    window.SetChannelText(*text);
  }
}

}  // namespace ui
