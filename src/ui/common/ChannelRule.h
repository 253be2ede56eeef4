#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The channel count that follows the Differential box, which already shows
// its new state: checked, a count above 4 (a negative one read as a large
// unsigned number) becomes "4"; unchecked, 4 becomes "8". Returns the new
// text, or nothing when the text stays, also when it is not an integer of
// 32 bits (read as Go reads the channel count).
std::optional<std::string> ChannelTextForDifferential(bool checked, std::string_view channelText);

}  // namespace ui
