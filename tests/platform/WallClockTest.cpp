// The wall clock as every system reads it: the instant agrees with the
// standard library's clock, to the microsecond, and the zone's offset is
// one a zone can have.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/Process.h"

namespace platform {
namespace {

std::int64_t SystemClockMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(WallClock, ReadsMicrosecondsSince1970AndTheZonesOffset) {
  const std::int64_t before = SystemClockMicroseconds();
  const WallClockReading reading = ReadWallClock();
  const std::int64_t after = SystemClockMicroseconds();
  // A second either way: one clock may tick coarser than the other. A wrong
  // epoch or unit is off by years.
  constexpr std::int64_t kSecond = 1'000'000;
  EXPECT_GE(reading.UnixMicroseconds, before - kSecond);
  EXPECT_LE(reading.UnixMicroseconds, after + kSecond);
  EXPECT_LE(reading.UtcOffsetSeconds, 14 * 3600);
  EXPECT_GE(reading.UtcOffsetSeconds, -12 * 3600);
  EXPECT_EQ(reading.UtcOffsetSeconds % 60, 0);
}

TEST(WallClock, ReadsFinerThanAMillisecond) {
  // A clock read to the microsecond falls on a whole millisecond once in a
  // thousand readings.
  bool between = false;
  for (int i = 0; i < 100 && !between; ++i) between = ReadWallClock().UnixMicroseconds % 1000 != 0;
  EXPECT_TRUE(between);
}

}  // namespace
}  // namespace platform
