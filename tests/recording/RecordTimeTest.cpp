// The run record's times: UTC and local with its offset, to the
// microsecond, read back as written and refused in any other form.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "recording/RecordTime.h"

namespace {

using recording::ParseUtcTime;
using recording::ParseZonedTime;

// Both directions are checked: a digit lost in reading shows in the count, one spelled otherwise
// in the text. Instants before 1970 count downwards, so -1 is the last microsecond of 1969 and
// must still be written with .999999 as its fraction.
TEST(RecordTime, TimesAreReadToTheMicrosecondAndWrittenAgainAlike) {
  const struct {
    std::string_view Text;
    std::int64_t Utc;  // microseconds since 1970
  } cases[] = {
      {"1970-01-01T00:00:00.000000Z", 0},
      {"2024-01-02T02:04:05.123456Z", 1704161045123456},
      {"2024-02-29T23:59:59.999999Z", 1709251199999999},
      {"1969-12-31T23:59:59.999999Z", -1},
      {"0000-01-01T00:00:00.000000Z", -62167219200000000},
      {"9999-12-31T23:59:59.999999Z", 253402300799999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text));
    const auto time = ParseUtcTime(c.Text);
    // ASSERT ends the test here, since the lines below dereference the result.
    ASSERT_TRUE(time);
    EXPECT_EQ(time->Microseconds, c.Utc);
    EXPECT_EQ(time->Text(), c.Text);
  }
  // The three texts name one instant: 03:04:05 less 60 minutes, and 21:34:05 of the day before
  // plus 270 minutes, are both 02:04:05 UTC.
  const struct {
    std::string_view Text;
    // Minutes ahead of UTC; the sign covers hours and minutes together, so -04:30 is -(4 * 60 +
    // 30) = -270.
    std::int32_t Offset;
    std::int64_t Utc;
  } zoned[] = {
      {"2024-01-02T03:04:05.123456+01:00", 60, 1704161045123456},
      {"2024-01-01T21:34:05.123456-04:30", -270, 1704161045123456},
      {"2024-01-02T02:04:05.123456+00:00", 0, 1704161045123456},
  };
  for (const auto& c : zoned) {
    SCOPED_TRACE(std::string(c.Text));
    const auto time = ParseZonedTime(c.Text);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->OffsetMinutes, c.Offset);
    EXPECT_EQ(time->Utc().Microseconds, c.Utc);
    EXPECT_EQ(time->Text(), c.Text);
  }
}

TEST(RecordTime, AnyOtherFormIsNoTime) {
  // Values are judged by the calendar as well as by shape: February 29 passes for 2024 above and
  // fails here for 2023.
  for (const std::string_view text : {
           "", "2024-01-02T02:04:05.123456", "2024-01-02T02:04:05.12345Z", "2024-01-02T02:04:05.1234567Z",
           "2024-01-02 02:04:05.123456Z", "2024-01-02T02:04:05,123456Z", "2024-01-02T02:04:05.123456z",
           "2023-02-29T00:00:00.000000Z", "2024-13-01T00:00:00.000000Z", "2024-00-01T00:00:00.000000Z",
           "2024-01-00T00:00:00.000000Z", "2024-04-31T00:00:00.000000Z", "2024-01-02T24:00:00.000000Z",
           "2024-01-02T02:60:00.000000Z", "2024-01-02T02:04:60.000000Z", "+024-01-02T02:04:05.123456Z",
           "2024-01-02T02:04:05.12345aZ", "2024-01-02T02:04:05.123456+01:00",
       }) {
    EXPECT_FALSE(ParseUtcTime(text)) << text;
  }
  // Z is refused although +00:00 is taken, so neither parser accepts the other's form.
  for (const std::string_view text : {
           "2024-01-02T03:04:05.123456Z", "2024-01-02T03:04:05.123456+0100", "2024-01-02T03:04:05.123456+24:00",
           "2024-01-02T03:04:05.123456+01:60", "2024-01-02T03:04:05.123456 01:00", "2024-01-02T03:04:05.123456+1:00",
           "2024-02-30T03:04:05.123456+01:00", "2024-01-02T03:04:05.123456+01:00 ",
       }) {
    EXPECT_FALSE(ParseZonedTime(text)) << text;
  }
}

}  // namespace
