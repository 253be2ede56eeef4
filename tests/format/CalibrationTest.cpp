/*
 * Checks how recorded counts become volts and how a log file's name becomes a start time, a rate,
 * a range and an input mode. The calibration tests look a range up by its position and compare its
 * scale, limits and printed readout. The name tests feed whole names to the parser, where one
 * unreadable part leaves the others readable. The last test adds elapsed seconds to such a start
 * and checks the printed clock time, or that none is given. Each test is a table of cases run
 * through one loop, and no state passes between them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "format/Calibration.h"
#include "format/LogFileName.h"

namespace {

using format::Calibration;
using format::LocalTime;
using format::ParseLogFileName;

// A count is worth full scale / 32768, so the negative end reaches full scale and the positive end
// stops one count short: on the 5 V range 32767 gives 5 * 32767 / 32768, about 4.99985 V. Dividing
// by a power of two is exact in a double here, which is why EXPECT_EQ can compare without a
// tolerance.
TEST(Calibration, EveryRangeSpansItsFullScaleOverTheSixteenBitCounts) {
  struct Case {
    std::uint32_t Position;
    const char* Label;
    double FullScale;
  };
  const Case cases[] = {{0, "\u00B112V", 12}, {1, "\u00B15V", 5},        {2, "\u00B12.5V", 2.5},
                        {3, "\u00B11.25V", 1.25}, {4, "\u00B1.625V", 0.625}, {5, "\u00B1.3125V", 0.3125},
                        {6, "\u00B110V", 10}};
  for (const Case& c : cases) {
    const auto cal = Calibration::ForRange(c.Position);
    ASSERT_TRUE(cal.has_value()) << c.Position;
    EXPECT_EQ(cal->RangeLabel(), c.Label);
    EXPECT_EQ(cal->FullScale(), c.FullScale);
    EXPECT_EQ(cal->Volts(-32768), -c.FullScale) << c.Label;
    EXPECT_EQ(cal->Volts(32767), c.FullScale * 32767 / 32768) << c.Label;
    EXPECT_EQ(cal->Volts(0), 0.0);
    EXPECT_EQ(cal->Volts(1), cal->VoltsPerCount());
  }
  // A position past 6 gives no calibration, the largest 32-bit value included.
  EXPECT_FALSE(Calibration::ForRange(7).has_value());
  EXPECT_FALSE(Calibration::ForRange(0xFFFFFFFFu).has_value());
  // Only the two extreme counts are at the limit. -32767 is not, although it mirrors 32767.
  EXPECT_TRUE(Calibration::AtLimit(-32768));
  EXPECT_TRUE(Calibration::AtLimit(32767));
  EXPECT_FALSE(Calibration::AtLimit(32766));
  EXPECT_FALSE(Calibration::AtLimit(-32767));
}

// The decimals follow the size of one count, so neighbouring counts print differently. On the 5 V
// range a count is about 0.00015 V and four decimals do; at 1.25 V it is about 0.00004 V and takes
// five. Position 5 prints millivolts with three decimals, as a count is about 0.0095 mV and steps
// of 0.01 mV could show two counts alike.
TEST(Calibration, ReadoutTellsOneCountFromTheNext) {
  struct Case {
    std::uint32_t Position;
    // A double, since fractions of a count are accepted: -0.0001 counts round to zero and must
    // print without a minus sign.
    double Counts;
    const char* Text;
  };
  const Case cases[] = {
      {1, 16181, "2.4690 V"},     {1, 1, "0.0002 V"},        {1, -32768, "-5.0000 V"},
      {0, 32767, "11.9996 V"},    {3, -1, "-0.00004 V"},     {6, 0, "0.0000 V"},
      {4, 32767, "624.98 mV"},    {5, -32768, "-312.500 mV"}, {5, 1, "0.010 mV"},
      {1, -0.0001, "0.0000 V"},
  };
  // The optional is dereferenced unchecked, so the table may hold positions 0 to 6 only.
  for (const Case& c : cases) EXPECT_EQ(Calibration::ForRange(c.Position)->VoltsText(c.Counts), c.Text) << c.Text;
}

TEST(LogFileName, ReadsWhatTheLoggerWritesAndNothingElse) {
  struct Case {
    const char* Name;
    std::optional<LocalTime> Start;
    std::optional<double> Rate;
    std::optional<std::uint32_t> Range;
    bool Differential;
  };
  // The microsecond is left at zero, as the name carries whole seconds.
  const LocalTime start{2024, 1, 2, 3, 4, 5};
  // Parts fail separately: month 13, 29 February 2023 or hour 24 costs the start but not the rate
  // and range. The range needs a space after it, with at most a D between, so "1X" and a name that
  // ends in "@ 1" give none. A directory in front is ignored.
  const Case cases[] = {
      {"20240102_030405 100000 Hz @ 1D All.csv", start, 100000, 1, true},
      {"20240102_030405 100000 Hz @ 1 Raw.bin", start, 100000, 1, false},
      {"logs/20240102_030405 2,5 Hz @ 6 Single.csv", start, 2.5, 6, false},
      {"20240102_030405 1.5E-7 Hz @ 0 Clear All.txt", start, 1.5e-7, 0, false},
      // A position no range has is read; the calibration refuses it.
      {"20240102_030405 100000 Hz @ 12 Raw.bin", start, 100000, 12, false},
      {"20240102_030405 100000 Hz @ Raw.bin", start, 100000, std::nullopt, false},
      {"20240102_030405 100000 Hz @ 1X Raw.bin", start, 100000, std::nullopt, false},
      {"20240102_030405 100000 Hz @ 1", start, 100000, std::nullopt, false},
      {"20240102_030405 Raw.bin", start, std::nullopt, std::nullopt, false},
      {"20241302_030405 100000 Hz @ 1 Raw.bin", std::nullopt, 100000, 1, false},
      {"20230229_000000 100000 Hz @ 1 Raw.bin", std::nullopt, 100000, 1, false},
      {"20240102_240000 100000 Hz @ 1 Raw.bin", std::nullopt, 100000, 1, false},
      {"2024010_030405 100000 Hz @ 1 Raw.bin", std::nullopt, 100000, 1, false},
      // The logger's name past the year 9999: read as having no start.
      {"100000101_000000 100000 Hz @ 1 Raw.bin", std::nullopt, 100000, 1, false},
      {"recording.bin", std::nullopt, std::nullopt, std::nullopt, false},
      {"", std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const format::LogFileName parsed = ParseLogFileName(c.Name);
    EXPECT_EQ(parsed.Start, c.Start) << c.Name;
    EXPECT_EQ(parsed.Rate, c.Rate) << c.Name;
    EXPECT_EQ(parsed.Range, c.Range) << c.Name;
    EXPECT_EQ(parsed.Differential, c.Differential) << c.Name;
  }
}

// Comma and point both serve as the decimal mark. A rate of zero, a negative one or a word gives
// none, so a caller that gets a rate can divide by it. The directory "a Hz @ b" shows that the
// marker is looked for in the file's own name, not along the path.
TEST(LogFileName, ReadsTheRateAsTheLoggerWritesIt) {
  const struct {
    const char* Name;
    std::optional<double> Rate;
  } cases[] = {
      {"20240102_030405 100000 Hz @ 1D All.csv", 100000.0},
      {"/runs/a Hz @ b/20240102_030405 2,5 Hz @ 0 Raw.bin", 2.5},
      {"20240102_030405 2.5 Hz @ 6 Single.csv", 2.5},
      {"20240102_030405 1.5E-7 Hz @ 6 (2) Raw.bin", 1.5e-7},
      {"20240102_030405 0 Hz @ 6 Raw.bin", std::nullopt},
      {"20240102_030405 -5 Hz @ 6 Raw.bin", std::nullopt},
      {"20240102_030405 fast Hz @ 6 Raw.bin", std::nullopt},
      {"samples Raw.bin", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLogFileName(c.Name).Rate, c.Rate) << c.Name;
  // A run that took an earlier run's name gets " (2)" after its range.
  EXPECT_EQ(ParseLogFileName("20240102_030405 1.5E-7 Hz @ 6 (2) Raw.bin").Range, 6u);
}

// The sum is rounded to the decimals asked for before it is split into fields, so a carry runs all
// the way up: 05 s plus 0.9996 at three decimals prints 06.000, and 23:59:59.999999 at none
// becomes the next year. Elapsed time is accepted up to 1e11 seconds; more than that, infinity and
// NaN give no text.
TEST(LogFileName, ClockTimeCountsOnByTheCalendar) {
  struct Case {
    LocalTime Start;
    double Seconds;
    int Decimals;
    std::optional<std::string> Text;
  };
  const Case cases[] = {
      {{2024, 1, 2, 3, 4, 5}, 0, 0, "2024-01-02 03:04:05"},
      {{2024, 1, 2, 3, 4, 5}, 1.25, 3, "2024-01-02 03:04:06.250"},
      {{2024, 1, 2, 3, 4, 5}, 0.9996, 3, "2024-01-02 03:04:06.000"},
      {{2024, 2, 28, 23, 59, 59}, 1, 0, "2024-02-29 00:00:00"},
      {{2023, 2, 28, 23, 59, 59}, 1, 0, "2023-03-01 00:00:00"},
      {{2024, 12, 31, 23, 0, 0}, 3600.5, 1, "2025-01-01 00:00:00.5"},
      {{2024, 1, 2, 3, 4, 5}, 86400.0 * 40, 0, "2024-02-11 03:04:05"},
      // A start read from the clock counts its microsecond in.
      {{2024, 1, 2, 3, 4, 5, 123456}, 0, 6, "2024-01-02 03:04:05.123456"},
      {{2024, 1, 2, 3, 4, 5, 750000}, 1.25, 3, "2024-01-02 03:04:07.000"},
      {{2024, 12, 31, 23, 59, 59, 999999}, 0, 0, "2025-01-01 00:00:00"},
      // More ticks of a nanosecond than 64 bits hold.
      {{2024, 1, 2, 3, 4, 5}, 9500000000.25, 9, "2325-01-17 19:57:25.250000000"},
      // Up to the clock's reach, from the last start a name can give too,
      // and not a second past it.
      {{2024, 1, 2, 3, 4, 5}, 1e11, 3, "5192-11-16 12:50:45.000"},
      {{9999, 12, 31, 23, 59, 59}, 1e11, 0, "13168-11-15 09:46:39"},
      {{9999, 12, 31, 23, 59, 59}, 1e11 + 1, 0, std::nullopt},
      {{2024, 1, 2, 3, 4, 5}, 1e300, 0, std::nullopt},
      {{2024, 1, 2, 3, 4, 5}, std::numeric_limits<double>::infinity(), 9, std::nullopt},
      {{2024, 1, 2, 3, 4, 5}, std::numeric_limits<double>::quiet_NaN(), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Both sides are optionals, so a case without text passes only when ClockTime gives none as
    // well.
    EXPECT_EQ(format::ClockTime(c.Start, c.Seconds, c.Decimals), c.Text) << c.Text.value_or("none");
  }
}

}  // namespace
