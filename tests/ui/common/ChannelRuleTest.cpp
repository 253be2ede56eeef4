#include "ui/common/ChannelRule.h"

#include <gtest/gtest.h>

#include "FakeView.h"

namespace {

// The Differential box's click: the box already shows its new state.
TEST(DifferentialRule, ChannelCountFollowsTheBox) {
  const struct {
    bool checkedAfterClick;
    const char* before;
    const char* after;
  } cases[] = {
      // Checked: more than 4 becomes 4, a negative count too. The text is
      // read as Go reads it (spaces around the number allowed).
      {true, "8", "4"}, {true, "5", "4"}, {true, " 8", "4"}, {true, "+6", "4"}, {true, "4", "4"},
      {true, "3", "3"}, {true, "1", "1"}, {true, "0", "0"}, {true, "-1", "4"}, {true, "-2147483648", "4"},
      // Not an integer of 32 bits: nothing happens.
      {true, "abc", "abc"}, {true, "", ""}, {true, "8x", "8x"}, {true, "0x10", "0x10"},
      {true, "2147483648", "2147483648"}, {true, "+-8", "+-8"},
      // Unchecked: only 4 goes back to 8.
      {false, "4", "8"}, {false, "3", "3"}, {false, "5", "5"}, {false, "abc", "abc"},
  };
  for (const auto& c : cases) {
    testing_support::FakeView view;
    view.DifferentialChecked = c.checkedAfterClick;
    view.Channels = c.before;
    ui::FollowDifferential(view);
    EXPECT_EQ(view.Channels, c.after) << c.checkedAfterClick << " \"" << c.before << '"';
    // A text that stays is not set again.
    EXPECT_EQ(view.ChannelTextSets, view.Channels == c.before ? 0 : 1) << c.before;
  }
}

}  // namespace
