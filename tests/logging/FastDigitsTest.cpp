/*
 * Holds the digit writers to known strings and to std::to_string, mostly at values where the digit
 * count or the sign changes. Text runs one writer into a scratch array and cuts the result at the
 * end pointer it returns.
 */
#include "logging/FastDigits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace logging::digits {
namespace {

template <typename Put, typename Value>
std::string Text(Put put, Value value) {
  std::array<std::uint8_t, 32> out{};
  const std::uint8_t* end = put(out.data(), value);
  return std::string(out.begin(), out.begin() + (end - out.data()));
}

TEST(FastDigits, HexHasNoLeadingZerosAndIsUpperCase) {
  const struct { std::uint32_t value; const char* text; } cases[] = {
      {0, "0"}, {9, "9"}, {0xA, "A"}, {0xF, "F"}, {0x10, "10"}, {0xABCDEF, "ABCDEF"},
      {0x7FFFFFFF, "7FFFFFFF"}, {0x80000000, "80000000"}, {0xFFFFFFFF, "FFFFFFFF"},
      {0x0F000000, "F000000"}};
  for (const auto& c : cases) EXPECT_EQ(Text(PutHex, c.value), c.text) << c.value;
}

TEST(FastDigits, DecimalMatchesToStringAcrossDigitCountBoundaries) {
  // The step after 1000000000 wraps uint32 to 1410065408, which is above the limit and so still
  // ends the loop.
  for (std::uint32_t power = 1; power <= 1000000000u; power *= 10) {
    for (const std::uint32_t v : {power - 1, power, power + 1, power * 2 - 1}) {
      EXPECT_EQ(Text(PutDec, v), std::to_string(v));
    }
  }
  for (const std::uint32_t v : {0u, 4294967295u, 2147483648u, 99999999u, 100000000u}) {
    EXPECT_EQ(Text(PutDec, v), std::to_string(v));
  }
}

TEST(FastDigits, SignedCoversTheWholeCountsRangeAndInt32Extremes) {
  for (std::int32_t v = -32768; v <= 32767; ++v) ASSERT_EQ(Text(PutSigned, v), std::to_string(v));
  // The magnitude of INT32_MIN, 2147483648, does not fit in int32, so plain negation would
  // overflow.
  for (const std::int32_t v : {INT32_MIN, INT32_MIN + 1, INT32_MAX, -100000000, 100000000}) {
    EXPECT_EQ(Text(PutSigned, v), std::to_string(v));
  }
}

}  // namespace
}  // namespace logging::digits
