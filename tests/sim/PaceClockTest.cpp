#include "sim/PaceClock.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>

namespace {

using sim::PaceClock;

TEST(sim_pace_clock, AClockErrorScalesTheRateAgainstTheHostsTime) {
  // `words` sampled at `rate` by a board whose clock is off by `ppm` take
  // `seconds` of the host's time. Half of them have been delivered, which
  // the deadline and the count of words still to deliver both build on.
  struct Case {
    double ppm;
    double rate;
    std::uint64_t words;
    double seconds;
  };
  const std::array<Case, 5> cases{{
      {0.0, 1e6, 1'000'000, 1.0},
      {200.0, 1e6, 1'000'200, 1.0},
      {-200.0, 1e6, 999'800, 1.0},
      {1e6, 1000.0, 1000, 0.5},
      {-5e5, 1000.0, 1000, 2.0},
  }};
  const PaceClock::Clock::time_point start = PaceClock::Clock::time_point{} + std::chrono::hours(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppm);
    PaceClock pace;
    ASSERT_TRUE(pace.SetErrorPpm(c.ppm));
    pace.Restart(start);  // the error stays over a new time base
    const std::uint64_t delivered = c.words / 2;
    pace.Advance(delivered);

    // Rounding may take the deadline a nanosecond early, and the count a
    // word short; 200 ppm of a second is 200 microseconds, 200 words.
    const std::chrono::duration<double> due = pace.DueAfter(c.words - delivered, c.rate) - start;
    EXPECT_NEAR(due.count(), c.seconds, 1e-8);
    const auto at = start + std::chrono::duration_cast<PaceClock::Clock::duration>(
                                std::chrono::duration<double>(c.seconds));
    const std::uint64_t sampled = pace.SampledSinceDelivery(at, c.rate);
    EXPECT_LE(sampled, c.words - delivered);
    EXPECT_GE(sampled + 1, c.words - delivered);
  }
}

TEST(sim_pace_clock, AnErrorThatStopsTheClockOrIsNoNumberChangesNothing) {
  PaceClock pace;
  ASSERT_TRUE(pace.SetErrorPpm(1e6));  // twice the host's speed
  for (const double ppm : {-1e6, -2e6, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(ppm);
    EXPECT_FALSE(pace.SetErrorPpm(ppm));
  }
  const std::chrono::duration<double> due = pace.DueAfter(1000, 1000.0) - PaceClock::Clock::time_point{};
  EXPECT_NEAR(due.count(), 0.5, 1e-8);
}

}  // namespace
