// The strict text line parsers against the lines the logger writes: every
// line of its own parses, and a field the logger derives from the words
// (the raw word's fields, Ch OK, the ???? column) that disagrees with them
// is found.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recording/LogLines.h"
#include "format/LogFormat.h"
#include "format/TextLineParsers.h"

namespace recording_test {
namespace {

using format::lfClearAll;
using format::lfSingleSample;
using format::LineSamples;
using format::RecentChannels;

// Words that exercise the channel check: scans of varying length, slips,
// repeated channels, invalid words, every gain and the extreme counts.
std::vector<std::uint32_t> RestlessWords(std::size_t count) {
  std::vector<std::uint32_t> words;
  std::uint32_t noise = 7;
  unsigned channel = 0;
  for (std::size_t i = 0; i < count; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const unsigned roll = noise >> 28;
    if (roll == 0) {
      words.push_back(0x80000000u | (noise >> 1));
      continue;
    }
    if (roll == 1) channel += noise >> 29;  // a slip, or a repeat with 0
    if (roll == 2) --channel;
    const int counts = i % 97 == 3 ? -32768 : i % 89 == 5 ? 32767 : static_cast<int>(noise >> 16) - 32768;
    words.push_back(Valid(channel & 7u, counts, (noise >> 8) & 0xFu) | ((noise & 0x800000u)));  // bit 23 too
    ++channel;
  }
  return words;
}

// Each data line parsed with the channels of the words before it, as a
// reader goes through a file: the problems by line (1: the header).
using Parse = std::function<const char*(const std::string&, std::uint32_t, const RecentChannels&, LineSamples&)>;
std::vector<std::pair<std::size_t, std::string>> Problems(const std::vector<std::string>& lines, const Parse& parse,
                                                          std::vector<format::Sample>* samples = nullptr) {
  std::vector<std::pair<std::size_t, std::string>> problems;
  RecentChannels before;
  std::uint32_t number = 0;  // Clear All's: picked up again from a line that carries another
  for (std::size_t i = 1; i < lines.size(); ++i) {
    LineSamples out;
    const char* problem = parse(lines[i], number, before, out);
    number = format::ClearAllLineNumber(lines[i]).value_or(number) + 1;
    if (problem != nullptr) {
      problems.emplace_back(i + 1, problem);
      before.Lose();
      continue;
    }
    before.Take(out.Items[0]);
    if (samples != nullptr) samples->push_back(out.Items[0]);
  }
  return problems;
}

const Parse kSingleSample = [](const std::string& line, std::uint32_t, const RecentChannels& before, LineSamples& out) {
  return format::ParseSingleSampleLine(line, before, out);
};
const Parse kClearAll = [](const std::string& line, std::uint32_t number, const RecentChannels& before,
                           LineSamples& out) { return format::ParseClearAllLine(line, number, before, out); };
// The line alone, as a reader that starts within a file parses it.
const Parse kSingleSampleAlone = [](const std::string& line, std::uint32_t, const RecentChannels&, LineSamples& out) {
  return format::ParseSingleSampleLine(line, RecentChannels::Unknown(), out);
};
const Parse kClearAllAlone = [](const std::string& line, std::uint32_t number, const RecentChannels&,
                                LineSamples& out) {
  return format::ParseClearAllLine(line, number, RecentChannels::Unknown(), out);
};

TEST(TextLineParsers, EveryLineTheLoggerWritesParses) {
  const std::vector<std::uint32_t> words = RestlessWords(20000);
  for (const auto& [format, parse] : {std::pair{lfSingleSample, kSingleSample}, std::pair{lfClearAll, kClearAll}}) {
    SCOPED_TRACE(static_cast<int>(format));
    std::vector<format::Sample> samples;
    EXPECT_EQ(Problems(LogLines(format, words), parse, &samples), (std::vector<std::pair<std::size_t, std::string>>{}));
    ASSERT_EQ(samples.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) ASSERT_EQ(samples[i], format::SampleOfWord(words[i])) << "word " << i;
  }
}

// Ch OK is 1 when a word's channel is one more than that of the word two
// back, and ???? stands in the column of that channel when another came:
// in a sound scan Ch OK is 0 and ???? trails the value column.
TEST(TextLineParsers, DerivedFieldsThatDisagreeWithTheWordsBeforeAreFound) {
  std::vector<std::uint32_t> words;
  for (unsigned i = 0; i < 40; ++i) words.push_back(Valid(i % 8, static_cast<int>(i)));
  words[20] = Valid(3, 20);  // channel 3 after 3, after 2: Ch OK 1, no ????
  const std::vector<std::string> single = LogLines(lfSingleSample, words);
  const std::vector<std::string> clear = LogLines(lfClearAll, words);
  ASSERT_TRUE(single[21].starts_with("1,")) << single[21];
  ASSERT_EQ(clear[21].find("????"), std::string::npos) << clear[21];
  ASSERT_EQ(clear[11].substr(clear[11].find('\t') + 1 + 5, 5), " ????") << clear[11];  // channel 2 after 0, 1

  const auto replaced = [](std::string line, std::size_t at, const std::string& with) {
    return line.replace(at, with.size(), with);
  };
  const std::string filler = " \x97\x97\x97\x97";
  // Where column `c` of a Clear All line begins, after its number and tab.
  const auto column = [](const std::string& line, std::size_t c) { return line.find('\t') + 1 + 5 * c; };
  const struct {
    const char* What;
    const std::vector<std::string>& Lines;
    std::size_t Line;  // in the file, the header being 1
    std::string Changed;
    Parse WithBefore;
    Parse Alone;
    const char* Reason;
  } cases[] = {
      {"Ch OK 0 made 1", single, 12, replaced(single[11], 0, "1"), kSingleSample, kSingleSampleAlone,
       "the Ch OK field does not follow"},
      {"Ch OK 1 made 0", single, 22, replaced(single[21], 0, "0"), kSingleSample, kSingleSampleAlone,
       "the Ch OK field does not follow"},
      {"Ch OK 1 on the first line", single, 2, replaced(single[1], 0, "1"), kSingleSample, kSingleSampleAlone,
       "the Ch OK field does not follow"},
      {"???? moved a column", clear, 12,
       replaced(replaced(clear[11], column(clear[11], 1), filler), column(clear[11], 5), " ????"), kClearAll, kClearAllAlone,
       "the ???? column does not follow"},
      {"???? taken out", clear, 12, replaced(clear[11], column(clear[11], 1), filler), kClearAll, kClearAllAlone,
       "the ???? column does not follow"},
      {"???? put in", clear, 22, replaced(clear[21], column(clear[21], 7), " ????"), kClearAll, kClearAllAlone,
       "the ???? column does not follow"},
      {"???? on the first line", clear, 2, replaced(clear[1], column(clear[1], 6), " ????"), kClearAll, kClearAllAlone,
       "the ???? column does not follow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> lines = c.Lines;
    ASSERT_NE(lines[c.Line - 1], c.Changed);
    ASSERT_EQ(lines[c.Line - 1].size(), c.Changed.size());
    lines[c.Line - 1] = c.Changed;
    const auto problems = Problems(lines, c.WithBefore);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].first, c.Line);
    EXPECT_TRUE(problems[0].second.starts_with(c.Reason)) << problems[0].second;
    // The line alone cannot tell.
    EXPECT_TRUE(Problems(lines, c.Alone).empty());
  }
}

// A line that does not parse may stand for any number of words: a line
// lost before it moves what the next lines' ???? columns follow from, so
// they are not judged until two lines have parsed again.
TEST(TextLineParsers, TheLinesAfterOneThatDoesNotParseAreNotJudgedByTheWordsBefore) {
  std::vector<std::uint32_t> words;
  for (unsigned i = 0; i < 30; ++i) words.push_back(Valid(i % 8, static_cast<int>(i)));
  std::vector<std::string> lines = LogLines(lfClearAll, words);
  lines.erase(lines.begin() + 9);  // line 10 lost: line 11 carries the wrong number
  const auto problems = Problems(lines, kClearAll);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].first, 10u);
  EXPECT_EQ(problems[0].second, "the line number does not follow the previous line's");
}

TEST(TextLineParsers, ASingleSampleLineWithoutItsQuotesIsReadAndSaidSo) {
  const struct {
    const char* Line;
    const char* Reason;  // nullptr: kQuotesMissing, with the word read
    format::Sample Word;
  } cases[] = {
      {"0,00310003,3,1,00,3", nullptr, {3, 3, false}},
      {"1,00B1FFFF,3,1,00,-1", nullptr, {-1, 3, false}},
      {"0,80001234,-1", nullptr, {0, 0, true}},
      {"0,\"00310003\",3,1,00,3", "the top byte field does not match the raw word", {}},
      {"0,00310003,3,1,\"00\",3", "the raw word is not 8 hexadecimal digits in quotes", {}},
      {"0,00310003,4,1,00,3", "the channel field does not match the raw word", {}},
      {"noise", "the Ch OK field is not 0 or 1", {}},
      {"0,0031003,3,1,00,3", "the raw word is not 8 hexadecimal digits in quotes", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    LineSamples out;
    const char* problem = format::ParseSingleSampleLine(c.Line, RecentChannels::Unknown(), out);
    if (c.Reason == nullptr) {
      EXPECT_EQ(problem, format::kQuotesMissing);
      ASSERT_EQ(out.Count, 1u);
      EXPECT_EQ(out.Items[0], c.Word);
    } else {
      ASSERT_NE(problem, nullptr);
      EXPECT_STREQ(problem, c.Reason);
    }
  }
}

// Text after a line's last field is told as such, not as that field
// disagreeing with the word: a field more, or anything else that follows,
// in every form, while the line without it parses.
TEST(TextLineParsers, TextAfterTheLastFieldIsToldAsSuch) {
  using ParseLine = std::function<const char*(std::string_view, LineSamples&)>;
  const ParseLine single = [](std::string_view l, LineSamples& out) {
    return format::ParseSingleSampleLine(l, RecentChannels::Unknown(), out);
  };
  const ParseLine all = [](std::string_view l, LineSamples& out) { return format::ParseAllChannelsLine(l, 0, out); };
  const ParseLine clear = [](std::string_view l, LineSamples& out) {
    return format::ParseClearAllLine(l, 1, RecentChannels::Unknown(), out);
  };
  const std::string moreFields = "the line holds more fields than the logger writes";
  const std::string moreRowFields = "a row holds more than 8 channel fields";
  const std::string textAfter = "text follows the line's last field";
  const struct {
    const char* What;
    std::string Line;
    ParseLine Parse;
    std::string FieldMore;  // the reason for a comma and what follows it
  } lines[] = {
      {"Single Sample", "0,\"00310003\",3,1,\"00\",3", single, moreFields},
      {"Single Sample, zero counts", "0,\"00000000\",0,0,\"00\",0", single, moreFields},
      {"Single Sample, negative counts", "0,\"0031FFFE\",3,1,\"00\",-2", single, moreFields},
      {"Single Sample, an invalid word", "0,\"80001234\",-1", single, moreFields},
      {"All Channels, a row", "0,1,,-3,,,,,7", all, moreRowFields},
      {"All Channels, a row whose last channel is empty", "0,1,2,3,4,5,6,7,", all, moreRowFields},
      {"All Channels, an invalid word", "0,INVALID,1234", all, moreFields},
      {"Clear All", LogLines(lfClearAll, {Valid(3, 3), Valid(4, 4)})[2], clear, textAfter},
  };
  const struct {
    const char* Ending;
    bool Field;  // begins a field of its own
  } endings[] = {{",extra", true}, {",5", true}, {",", true}, {" ", false}, {"\"", false}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.What);
    LineSamples out;
    const char* sound = l.Parse(l.Line, out);
    ASSERT_EQ(sound, nullptr) << l.Line << ": " << sound;
    for (const auto& e : endings) {
      const std::string line = l.Line + e.Ending;
      SCOPED_TRACE(line);
      const char* problem = l.Parse(line, out);
      ASSERT_NE(problem, nullptr);
      EXPECT_EQ(std::string(problem), e.Field ? l.FieldMore : textAfter);
    }
  }
}

}  // namespace
}  // namespace recording_test
