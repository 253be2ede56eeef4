#include "format/WallTime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace format {
namespace {

TEST(WallTime, ToldInLocalTimeWithItsOffsetAndInUtc) {
  const struct {
    std::int64_t Micro;
    std::int32_t Offset;
    const char* Local;
    const char* Utc;
  } cases[] = {
      {1704161045123456, 3600, "2024-01-02T03:04:05.123456+01:00", "2024-01-02T02:04:05.123456Z"},
      {0, 0, "1970-01-01T00:00:00.000000+00:00", "1970-01-01T00:00:00.000000Z"},
      // Before 1970 the day and the second are counted down to.
      {-1, 0, "1969-12-31T23:59:59.999999+00:00", "1969-12-31T23:59:59.999999Z"},
      {-14182939500000, -18000, "1969-07-20T15:17:40.500000-05:00", "1969-07-20T20:17:40.500000Z"},
      // Half an hour behind, and ahead, across a day and a year.
      {1710036000000000, -12600, "2024-03-09T22:30:00.000000-03:30", "2024-03-10T02:00:00.000000Z"},
      {1735675200000000, 19800, "2025-01-01T01:30:00.000000+05:30", "2024-12-31T20:00:00.000000Z"},
      // Leap days: 2024's, 2000's (a century's), and none in 1900. An offset
      // with seconds, as local mean time had.
      {1709251199999999, 3600, "2024-03-01T00:59:59.999999+01:00", "2024-02-29T23:59:59.999999Z"},
      {951825600000000, -36000, "2000-02-29T02:00:00.000000-10:00", "2000-02-29T12:00:00.000000Z"},
      {-2203891201000000, 1172, "1900-03-01T00:19:31.000000+00:19:32", "1900-02-28T23:59:59.000000Z"},
      {1719741600000000, 50400, "2024-07-01T00:00:00.000000+14:00", "2024-06-30T10:00:00.000000Z"},
      // The years past four digits carry their sign.
      {253402300799999999, 0, "9999-12-31T23:59:59.999999+00:00", "9999-12-31T23:59:59.999999Z"},
      {253402300800000000, 0, "+10000-01-01T00:00:00.000000+00:00", "+10000-01-01T00:00:00.000000Z"},
      {-62167219200000000, 0, "0000-01-01T00:00:00.000000+00:00", "0000-01-01T00:00:00.000000Z"},
      {-62167219200000001, 0, "-0001-12-31T23:59:59.999999+00:00", "-0001-12-31T23:59:59.999999Z"},
  };
  for (const auto& c : cases) {
    const WallTime time{c.Micro, c.Offset};
    EXPECT_EQ(time.Iso8601Local(), c.Local) << c.Micro;
    EXPECT_EQ(time.Iso8601Utc(), c.Utc) << c.Micro;
  }
}

TEST(WallTime, LocalFieldsToTheMicrosecond) {
  EXPECT_EQ((WallTime{-14182939500000, -18000}.Local()), (LocalTime{1969, 7, 20, 15, 17, 40, 500000}));
  EXPECT_EQ((WallTime{1709251199999999, 3600}.Local()), (LocalTime{2024, 3, 1, 0, 59, 59, 999999}));
}

TEST(WallTime, PlusCountsMicrosecondsInTheSameOffset) {
  const WallTime start{1000, -12600};
  EXPECT_EQ(start.Plus(-1001), (WallTime{-1, -12600}));
  EXPECT_EQ(start.Plus(-1001).Iso8601Local(), "1969-12-31T20:29:59.999999-03:30");
  EXPECT_EQ(start.Plus(86'400'000'000).Iso8601Utc(), "1970-01-02T00:00:00.001000Z");
}

}  // namespace
}  // namespace format

namespace format {
namespace {

// A recording's start as the exports write it: with the offset a run
// record gives, else the local time alone, to the second for a name's.
TEST(WallTime, ARecordingsStartWithItsOffsetOrWithout) {
  const LocalTime named{2024, 1, 2, 3, 4, 5};
  LocalTime recorded = named;
  recorded.Microsecond = 123456;
  EXPECT_EQ(Iso8601Start(named, std::nullopt), "2024-01-02T03:04:05");
  EXPECT_EQ(Iso8601Start(recorded, std::nullopt), "2024-01-02T03:04:05.123456");
  EXPECT_EQ(Iso8601Start(recorded, 3600), "2024-01-02T03:04:05.123456+01:00");
  EXPECT_EQ(Iso8601Start(named, -12600), "2024-01-02T03:04:05.000000-03:30");
  EXPECT_EQ(Iso8601StartUtc(recorded, 3600), "2024-01-02T02:04:05.123456Z");
  EXPECT_EQ(Iso8601StartUtc(named, -12600), "2024-01-02T06:34:05.000000Z");
}

}  // namespace
}  // namespace format
