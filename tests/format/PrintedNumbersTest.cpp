// The rate typed in the window comes out in the log file's name the same on
// every build, Linux's and both Windows ones: the expected rates are
// written out once (support/TypedRates.h), and each build must make
// exactly them. Every reader of the recording takes the rate back from the
// name.

#include <gtest/gtest.h>

#include <string>

#include "format/LogFileName.h"
#include "format/LogFormat.h"
#include "platform/TextConversions.h"
#include "support/TypedRates.h"

namespace format {
namespace {

TEST(LogFileName, TheRateTypedIsNamedTheSameOnEveryBuild) {
  for (const testing_support::TypedRate& c : testing_support::kTypedRates) {
    SCOPED_TRACE(c.Typed);
    const auto rate = platform::TextToDouble(c.Typed, c.Separator);
    ASSERT_TRUE(rate);
    // As Go names the run: the rate, then the range.
    const std::string suffix = LogFileSuffix(platform::DoubleToText(*rate, c.Separator), 1, false);
    EXPECT_EQ(ComposeLogFileName(LocalTime{2024, 1, 2, 3, 4, 5}, suffix, lfRaw),
              std::string("20240102_030405 ") + c.InName + " Hz @ 1 Raw.bin");
  }
}

}  // namespace
}  // namespace format
