// The zone's offset as the C library tells it for the same instant, in
// zones the test sets for itself: behind and ahead of UTC by half and
// quarter hours, and in summer time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/Process.h"

namespace platform {
namespace {

// TZ set for this process while it lives, then put back as it was.
class ZoneForTheTest {
 public:
  explicit ZoneForTheTest(const char* zone) {
    if (const char* was = std::getenv("TZ")) was_ = was;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneForTheTest() {
    if (was_) {
      ::setenv("TZ", was_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneForTheTest(const ZoneForTheTest&) = delete;
  ZoneForTheTest& operator=(const ZoneForTheTest&) = delete;

 private:
  std::optional<std::string> was_;
};

TEST(WallClockPosix, TheOffsetIsTheZonesAtThatInstant) {
  const struct {
    const char* Zone;
    std::optional<long> Offset;  // where the zone has one all year
  } cases[] = {
      {"UTC0", 0},
      {"<-0330>3:30", -12600},
      {"<+0545>-5:45", 20700},
      // Summer time all year: an hour more than the zone's standard time.
      {"XST-1XDT,0/0,J365/25", 7200},
      // Summer time for part of the year, whichever part today is in.
      {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Zone);
    const ZoneForTheTest zone(c.Zone);
    const WallClockReading reading = ReadWallClock();
    const std::time_t second = static_cast<std::time_t>(reading.UnixMicroseconds / 1'000'000);
    std::tm local{};
    ASSERT_NE(::localtime_r(&second, &local), nullptr);
    EXPECT_EQ(reading.UtcOffsetSeconds, local.tm_gmtoff);
    if (c.Offset) {
      EXPECT_EQ(reading.UtcOffsetSeconds, *c.Offset);
    }
  }
}

}  // namespace
}  // namespace platform
