// The log file's name as the logger composes it, and read back.

#include "format/LogFileName.h"

#include <gtest/gtest.h>

#include <string>

#include "format/FormFromNameAndHeader.h"
#include "format/LogFormat.h"
#include "platform/TextConversions.h"
#include "support/TypedRates.h"

namespace format {
namespace {

const LocalTime kTime{2024, 1, 2, 3, 4, 5};

TEST(LogFileName, ComposedOfTimeSuffixCopyAndEnding) {
  const struct { LocalTime time; std::uint8_t format; unsigned copy; const char* name; } cases[] = {
      {kTime, lfRaw, 1, "20240102_030405 100000 Hz @ 1D Raw.bin"},
      {kTime, lfSingleSample, 1, "20240102_030405 100000 Hz @ 1D Single.csv"},
      {kTime, lfAllChannels, 1, "20240102_030405 100000 Hz @ 1D All.csv"},
      {kTime, lfClearAll, 1, "20240102_030405 100000 Hz @ 1D Clear All.txt"},
      {kTime, 5, 1, "20240102_030405 100000 Hz @ 1D"},
      {kTime, 255, 1, "20240102_030405 100000 Hz @ 1D"},
      {{2031, 12, 31, 23, 59, 59}, lfRaw, 1, "20311231_235959 100000 Hz @ 1D Raw.bin"},
      // The name keeps the second the clock was in.
      {{2024, 1, 2, 3, 4, 5, 999999}, lfRaw, 1, "20240102_030405 100000 Hz @ 1D Raw.bin"},
      // Past the year 9999 the year takes the digits it needs.
      {{10000, 1, 1, 0, 0, 0}, lfRaw, 1, "100000101_000000 100000 Hz @ 1D Raw.bin"},
      {kTime, lfAllChannels, 2, "20240102_030405 100000 Hz @ 1D (2) All.csv"},
      {kTime, lfRaw, 13, "20240102_030405 100000 Hz @ 1D (13) Raw.bin"},
      {kTime, 7, 3, "20240102_030405 100000 Hz @ 1D (3)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComposeLogFileName(c.time, "100000 Hz @ 1D", c.format, c.copy), c.name);
  }
}

TEST(LogFileName, SuffixOfRateRangeAndInputs) {
  const struct { const char* rate; std::uint32_t range; bool differential; const char* suffix; } cases[] = {
      {"100000", 1, true, "100000 Hz @ 1D"}, {"2,5", 0, false, "2,5 Hz @ 0"},
      {"1E-7", 6, true, "1E-7 Hz @ 6D"},     {"1000000", 12, false, "1000000 Hz @ 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogFileSuffix(c.rate, c.range, c.differential), c.suffix);
}

// Every name the logger can write gives back what it was composed of: the
// start to the second, the rate as the name writes it, the range, the
// inputs and the form.
TEST(LogFileName, ReadsBackWhatWasComposed) {
  const LocalTime starts[] = {{2024, 1, 2, 3, 4, 5, 123456}, {1999, 12, 31, 23, 59, 59, 999999}};
  for (const LocalTime& start : starts) {
    LocalTime startSecond = start;
    startSecond.Microsecond = 0;
    for (const testing_support::TypedRate& rate : testing_support::kTypedRates) {
      const auto typed = platform::TextToDouble(rate.Typed, rate.Separator);
      ASSERT_TRUE(typed) << rate.Typed;
      const std::string rateText = platform::DoubleToText(*typed, rate.Separator);
      for (std::uint32_t range = 0; range <= 6; ++range) {
        for (const bool differential : {false, true}) {
          for (const std::uint8_t form : kLogForms) {
            for (const unsigned copy : {1u, 2u, 137u}) {
              const std::string name =
                  ComposeLogFileName(start, LogFileSuffix(rateText, range, differential), form, copy);
              SCOPED_TRACE(name);
              const LogFileName parsed = ParseLogFileName(name);
              EXPECT_EQ(parsed.Start, startSecond);
              ASSERT_TRUE(parsed.Rate);
              // The rate the name writes, to its every digit.
              EXPECT_EQ(platform::DoubleToText(*parsed.Rate, rate.Separator), rateText);
              EXPECT_EQ(parsed.Range, range);
              EXPECT_EQ(parsed.Differential, differential);
              EXPECT_EQ(FormFromFileName(name), form);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace format
