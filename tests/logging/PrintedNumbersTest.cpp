// The rate typed in the window comes out in the log file's name the same on
// every build, Linux's and both Windows ones: the expected names are
// written out here, once, and each build must make exactly them. Every
// reader of the recording takes the rate back from the name.

#include <gtest/gtest.h>

#include <string>

#include "format/LogFileName.h"
#include "format/LogFormat.h"
#include "logging/OpenLogFile.h"
#include "platform/TextConversions.h"

namespace logging {
namespace {

TEST(LogFileName, TheRateTypedIsNamedTheSameOnEveryBuild) {
  const struct {
    const char* Typed;
    char Separator;  // the user's decimal separator
    const char* Name;
  } cases[] = {
      {"100000.1", '.', "20240102_030405 100000.1 Hz @ 1 Raw.bin"},
      {"100000,1", ',', "20240102_030405 100000,1 Hz @ 1 Raw.bin"},
      {"0.1", '.', "20240102_030405 0.1 Hz @ 1 Raw.bin"},
      {"1e-7", '.', "20240102_030405 1E-7 Hz @ 1 Raw.bin"},
      {"0,0000001", ',', "20240102_030405 1E-7 Hz @ 1 Raw.bin"},
      {"123456.789", '.', "20240102_030405 123456.789 Hz @ 1 Raw.bin"},
      {"3e15", '.', "20240102_030405 3E15 Hz @ 1 Raw.bin"},
      {"3000000000000000", '.', "20240102_030405 3E15 Hz @ 1 Raw.bin"},
      // Past 15 digits the name rounds: the same way everywhere.
      {"0.30000000000000004", '.', "20240102_030405 0.3 Hz @ 1 Raw.bin"},
      {"123456.78901234567", '.', "20240102_030405 123456.789012346 Hz @ 1 Raw.bin"},
      // A subnormal double holds fewer digits: 15 of them show it.
      {"2.5E-310", '.', "20240102_030405 2.50000000000002E-310 Hz @ 1 Raw.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    const auto rate = platform::TextToDouble(c.Typed, c.Separator);
    ASSERT_TRUE(rate);
    // As Go names the run: the rate, then the range.
    const std::string suffix = platform::DoubleToText(*rate, c.Separator) + " Hz @ 1";
    EXPECT_EQ(LogFileName(format::LocalTime{2024, 1, 2, 3, 4, 5}, suffix, format::lfRaw), c.Name);
  }
}

}  // namespace
}  // namespace logging
