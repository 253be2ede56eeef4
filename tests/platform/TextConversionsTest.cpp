/*
 * Checks the number conversions against tables of inputs and exact results, where an empty
 * optional stands for refused text.
 */
#include "platform/TextConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

TEST(TextToInt32, DecimalWithinThirtyTwoBits) {
  // Surrounding spaces and one sign are accepted. 2147483647 is the largest value; one more is
  // refused rather than wrapped or clamped.
  const struct { const char* text; std::optional<std::int32_t> value; } cases[] = {
      {"8", 8}, {"-1", -1}, {"+5", 5}, {" 7 ", 7}, {"0", 0}, {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
      {"4x", std::nullopt}, {"1.5", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt32(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToDouble, TheGivenDecimalSeparatorOnly) {
  // A separator other than the given one is refused, also as a thousands mark: "1,000" with '.' is
  // not 1000. "1e999" exceeds a double's range and gives nothing, not infinity.
  const struct { const char* text; char separator; std::optional<double> value; } cases[] = {
      {"100000", '.', 100000.0}, {"2.5", '.', 2.5}, {"2,5", ',', 2.5}, {"2.5", ',', std::nullopt},
      {"-3", '.', -3.0}, {"1e6", '.', 1e6}, {"1E-3", '.', 1e-3}, {" 4 ", '.', 4.0}, {"0", '.', 0.0},
      {"abc", '.', std::nullopt}, {"", '.', std::nullopt}, {"inf", '.', std::nullopt}, {"nan", '.', std::nullopt},
      {"1e999", '.', std::nullopt}, {"1,000", '.', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToDouble(c.text, c.separator), c.value) << '"' << c.text << '"';
}

TEST(DoubleToText, GeneralFormatFifteenDigits) {
  // Fifteen digits hide binary rounding, so 0.1 stays "0.1". 123456789012345 just fits; 1e15 needs
  // sixteen digits and turns to an exponent, written without plus sign or padding zeros.
  const struct { double value; char separator; const char* text; } cases[] = {
      {100000, '.', "100000"}, {0, '.', "0"}, {-250, '.', "-250"}, {2.5, ',', "2,5"}, {0.1, '.', "0.1"},
      {1.0 / 3, '.', "0.333333333333333"}, {123456789012345, '.', "123456789012345"},
      {1e15, '.', "1E15"}, {1e20, '.', "1E20"}, {1.5e-7, '.', "1.5E-7"}, {0.0001, '.', "0.0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleToText(c.value, c.separator), c.text) << c.value;
}

}  // namespace
}  // namespace platform
