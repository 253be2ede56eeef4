// A text log's header line as the logger writes it and as another program
// re-saves it: the form it tells, and how it was changed.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "format/LogFormat.h"
#include "format/FormFromNameAndHeader.h"

namespace {

std::string WithoutQuotes(std::string text) {
  std::erase(text, '"');
  return text;
}

TEST(FormFromHeader, AHeaderLineTellsItsFormAsWrittenAndAsReSaved) {
  for (const std::uint8_t form : {format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    SCOPED_TRACE(std::string(format::FormName(form)));
    const std::string header(format::HeaderLine(form));
    const std::string bare = header.substr(0, header.size() - 2);
    const bool quoted = bare.find('"') != std::string::npos;
    const struct {
      std::string Contents;
      bool Matches;
      bool Lf;
      bool Unquoted;
    } cases[] = {
        {header + "0,1\r\n", true, false, false},
        {bare + "\n0,1\n", true, true, false},
        {WithoutQuotes(bare) + "\r\n", true, false, quoted},
        {WithoutQuotes(bare) + "\n", true, true, quoted},
        {bare, false, false, false},              // no line end yet
        {bare + " \r\n", false, false, false},    // one character more
        {"x" + header, false, false, false},
        {header.substr(1), false, false, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Contents);
      const auto match = format::MatchHeader(c.Contents);
      ASSERT_EQ(match.has_value(), c.Matches);
      if (!match) continue;
      EXPECT_EQ(!match->LfLineEnd && !match->QuotesMissing, !c.Lf && !c.Unquoted);  // as written
      EXPECT_EQ(match->Form, form);
      EXPECT_EQ(match->LfLineEnd, c.Lf);
      EXPECT_EQ(match->QuotesMissing, c.Unquoted);
    }
  }
  EXPECT_FALSE(format::MatchHeader("\r\n"));
  EXPECT_FALSE(format::MatchHeader("\n"));
}

}  // namespace
