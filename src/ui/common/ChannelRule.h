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

// What the Differential rule needs of a window: the Differential box and
// the channel count field. All calls come on the window's own thread.
class ChannelFields {
 public:
  // Whether DifferentialCheck is checked.
  virtual bool Differential() = 0;
  // ChEdit's text (UTF-8).
  virtual std::string ChannelText() = 0;
  // Sets ChEdit's text (UTF-8).
  virtual void SetChannelText(const std::string& text) = 0;

 protected:
  ~ChannelFields() = default;
};

// The Differential box's click handler (DifferentialCheckClick), called
// once the box shows its new state: sets the channel count that follows it
// (ChannelTextForDifferential); the field is left alone when its text stays.
void FollowDifferential(ChannelFields& window);

}  // namespace ui
