// One line of the run record read as strict JSON: a flat object's values
// and their escapes, and every way a line fails to be one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "recording/RecordLine.h"

namespace {

using recording::RecordLine;
using recording::RecordValue;
using Kind = RecordValue::Kind;

// Parse returns nullptr for a good line and the reason as text for a bad one, so each check of a
// value first asserts nullptr. The values are then reached by key through Find or in key order
// through Members.
TEST(RecordLine, AFlatObjectGivesItsValues) {
  RecordLine line;
  // Blanks around the tokens and the trailing CR, as a CR LF line end leaves it, are JSON
  // whitespace and must not fail the line.
  ASSERT_EQ(line.Parse(" {\"s\" : \"text\", \"n\":-12.5e1,\"i\":42 ,\"t\":true,\"f\":false,\"z\":null}\r"), nullptr);
  ASSERT_EQ(line.Members().size(), 6u);
  EXPECT_EQ(line.Members()[0].Key, "f");  // in the order of the keys
  ASSERT_NE(line.Find("s"), nullptr);
  EXPECT_EQ(line.Find("s")->Type, Kind::String);
  EXPECT_EQ(line.Find("s")->Text, "text");
  EXPECT_EQ(line.Find("n")->Type, Kind::Number);
  EXPECT_EQ(line.Find("n")->Number, -125);
  // The value is whole, -12.5 * 10 = -125, yet Integer stays empty because the number is written
  // with a point and an exponent.
  EXPECT_FALSE(line.Find("n")->Integer);
  EXPECT_EQ(line.Find("i")->Integer, 42);
  EXPECT_EQ(line.Find("t")->Type, Kind::True);
  EXPECT_EQ(line.Find("f")->Type, Kind::False);
  EXPECT_EQ(line.Find("z")->Type, Kind::Null);
  EXPECT_EQ(line.Find("x"), nullptr);
  // The same object parses again: the six members of the line before must be gone, not added to.
  ASSERT_EQ(line.Parse("{}"), nullptr);
  EXPECT_TRUE(line.Members().empty());
}

TEST(RecordLine, StringsAreUnescapedIntoUtf8) {
  // The surrogate pair combines as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The NUL case gives
  // its length, since a view made from the bare literal would end at the NUL and be empty. The
  // literals before "5V" are split because a hex escape would take the 5 as another digit.
  const struct {
    std::string_view Json;
    std::string_view Text;
  } cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair: U+1F600
      {R"("\u0000")", std::string_view("\0", 1)},
      {"\"\xC2\xB1" "5V \xF0\x9F\x98\x80\"", "\xC2\xB1" "5V \xF0\x9F\x98\x80"},  // UTF-8 as it is
      {R"("")", ""},
  };
  RecordLine line;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Json));
    ASSERT_EQ(line.Parse("{\"k\":" + std::string(c.Json) + "}"), nullptr);
    EXPECT_EQ(line.Find("k")->Text, c.Text);
  }
}

TEST(RecordLine, NumbersAreReadAsJsonWritesThem) {
  // Integer is set when the text has neither point nor exponent and fits 64 signed bits. As a
  // double, 9223372036854775807 rounds up to 2^63, so that row and the next expect the same Number
  // and differ in Integer alone.
  const struct {
    std::string_view Json;
    double Number;
    std::optional<std::int64_t> Integer;
  } cases[] = {
      {"0", 0, 0},
      {"-0", 0, 0},
      {"100000", 100000, 100000},
      {"9223372036854775807", 9223372036854775807.0, INT64_MAX},
      {"9223372036854775808", 9223372036854775808.0, std::nullopt},  // past 64 bits: a number only
      {"0.0768", 0.0768, std::nullopt},
      {"5E-1", 0.5, std::nullopt},
      {"1e+2", 100, std::nullopt},
      {"2.0", 2, std::nullopt},
  };
  RecordLine line;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Json));
    ASSERT_EQ(line.Parse("{\"k\":" + std::string(c.Json) + "}"), nullptr);
    // Compared exactly: 0.0768 must come out as the very double the compiler makes of the literal.
    // The sign of "-0" goes unchecked, as -0.0 == 0.0.
    EXPECT_EQ(line.Find("k")->Number, c.Number);
    EXPECT_EQ(line.Find("k")->Integer, c.Integer);
  }
}

TEST(RecordLine, WhatIsNotOneFlatObjectFails) {
  // The reason depends on where reading stops. In 01 the number ends after the 0, so the 1 stands
  // where a comma is due; .5 fails at its first character, but 1. only after its point. A string
  // that ends inside a UTF-8 sequence is reported for its bytes, not for the missing quote.
  const struct {
    std::string_view Line;
    std::string_view Why;
  } cases[] = {
      {"", "an empty line"},
      {"  ", "an empty line"},
      {"[1]", "not a JSON object"},
      {"\"text\"", "not a JSON object"},
      {"{\"a\":{}}", "a nested object or array"},
      {"{\"a\":[1]}", "a nested object or array"},
      {"{\"a\":1,\"a\":2}", "a name given twice"},
      {"{\"a\":1,\"\\u0061\":2}", "a name given twice"},  // the same once unescaped
      {"{\"a\":1} x", "more after the object"},
      {"{\"a\":1}{}", "more after the object"},
      {"{\"a\":1,}", "a member without a quoted name"},
      {"{a:1}", "a member without a quoted name"},
      {"{'a':1}", "a member without a quoted name"},
      {"{\"a\" 1}", "a name without a colon after it"},
      {"{\"a\":}", "a value that is not JSON"},
      {"{\"a\":", "a name without a value"},
      {"{\"a\":1", "an object without its closing brace"},
      {"{\"a\":1 \"b\":2}", "members without a comma between them"},
      {"{\"a\":\"x", "a string without its closing quote"},
      {"{\"a\":\"x\\", "a string without its closing quote"},
      {"{\"a\":\"\t\"}", "a control character in a string"},
      {"{\"a\":\"\\x\"}", "an unknown escape in a string"},
      {"{\"a\":\"\\u12\"}", "an escape \\u without four hex digits"},
      {"{\"a\":\"\\ud83d\"}", "a lone surrogate in a string"},
      {"{\"a\":\"\\ude00\"}", "a lone surrogate in a string"},
      {"{\"a\":\"\\ud83d\\u0041\"}", "a lone surrogate in a string"},
      {"{\"a\":\"\xC0\x80\"}", "bytes that are not UTF-8"},          // an overlong NUL
      {"{\"a\":\"\xE0\x80\xAF\"}", "bytes that are not UTF-8"},      // an overlong '/'
      {"{\"a\":\"\xED\xA0\x80\"}", "bytes that are not UTF-8"},      // a surrogate
      {"{\"a\":\"\xF4\x90\x80\x80\"}", "bytes that are not UTF-8"},  // past U+10FFFF
      {"{\"a\":\"\xF5\x80\x80\x80\"}", "bytes that are not UTF-8"},
      {"{\"a\":\"\x80\"}", "bytes that are not UTF-8"},              // a lone continuation
      {"{\"a\":\"\xE2\x82\"}", "bytes that are not UTF-8"},          // cut short
      {"{\"a\":\"\xE2\x82", "bytes that are not UTF-8"},
      {"{\"\xFF\":1}", "bytes that are not UTF-8"},
      {"{\"a\":01}", "members without a comma between them"},
      {"{\"a\":1.}", "a number without digits after its point"},
      {"{\"a\":.5}", "a value that is not JSON"},
      {"{\"a\":+1}", "a value that is not JSON"},
      {"{\"a\":-}", "a value that is not JSON"},
      {"{\"a\":1e}", "a number without digits in its exponent"},
      {"{\"a\":1e+}", "a number without digits in its exponent"},
      {"{\"a\":NaN}", "a value that is not JSON"},
      {"{\"a\":Infinity}", "a value that is not JSON"},
      {"{\"a\":1e999}", "a number beyond the range of a double"},
      {"{\"a\":tru}", "a value that is not JSON"},
      {"{\"a\":nul}", "a value that is not JSON"},
  };
  RecordLine line;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Line));
    const char* why = line.Parse(c.Line);
    // Must stop the test here: a string_view made from a null pointer is undefined.
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(std::string_view(why), c.Why);
    // Holds also where a member was read before the fault, as in {"a":1} x: a failed line leaves
    // nothing half read.
    EXPECT_TRUE(line.Members().empty());
  }
}

// Lengths go long, short, longer on one object: the short line must show nothing of the 5000 x's,
// and 9000 characters must fit after storage was first sized for fewer.
TEST(RecordLine, AShortLineAfterALongOneIsReadInTheSameBuffer) {
  RecordLine line;
  ASSERT_EQ(line.Parse("{\"long\":\"" + std::string(5000, 'x') + "\"}"), nullptr);
  // The escape shrinks from six characters to two bytes, and the keys come out of order, so each
  // text must stay with its own key through both unescaping and sorting.
  ASSERT_EQ(line.Parse("{\"b\":\"y\",\"a\":\"\\u00e9\"}"), nullptr);
  EXPECT_EQ(line.Find("a")->Text, "\xC3\xA9");
  EXPECT_EQ(line.Find("b")->Text, "y");
  ASSERT_EQ(line.Parse("{\"long\":\"" + std::string(9000, 'z') + "\"}"), nullptr);
  EXPECT_EQ(line.Find("long")->Text, std::string(9000, 'z'));
}

}  // namespace
