// The line reader every reader of text recordings goes through: a log as
// the logger wrote it, as another program re-saved it, and damaged in the
// ways a file is; and a read begun again from a place kept mid-file.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LogLines.h"
#include "format/LogFormat.h"
#include "recording/TextLineReader.h"

namespace recording_test {
namespace {

constexpr std::uint8_t kTextForms[] = {format::lfSingleSample, format::lfAllChannels, format::lfClearAll};

// Two scans of three channels, an invalid word between them.
std::vector<std::uint32_t> SomeWords() {
  return {Valid(0, 5), Valid(1, -7), Valid(2, 300), kInvalidWord, Valid(0, 6), Valid(1, -8), Valid(2, 301)};
}

// What a reader made of a file's lines: the words taken, and each line's
// findings in one string per line, "" for a line read as written.
struct ReadOut {
  std::vector<format::Sample> Words;
  std::vector<std::string> Findings;
};

std::string FindingsOf(const recording::LineRead& read) {
  std::string out;
  if (read.Damage != nullptr) out += std::string("damaged: ") + read.Damage;
  if (read.LfEnd) out += "LF;";
  if (read.QuotesMissing) out += "unquoted;";
  return out;
}

ReadOut ReadLines(recording::TextLineReader& reader, const std::vector<std::string>& lines) {
  ReadOut out;
  for (const std::string& line : lines) {
    const recording::LineRead& read = reader.Line(line);
    out.Findings.push_back(FindingsOf(read));
    for (unsigned i = 0; read.Taken() && i < read.Samples.Count; ++i) out.Words.push_back(read.Samples.Items[i]);
  }
  return out;
}

ReadOut Read(std::uint8_t form, const std::vector<std::string>& lines) {
  recording::TextLineReader reader(form);
  return ReadLines(reader, lines);
}

std::vector<std::string> WithCr(std::vector<std::string> lines) {
  for (std::string& line : lines) line += '\r';
  return lines;
}

std::string WithoutQuotes(std::string line) {
  std::erase(line, '"');
  return line;
}

class EachTextForm : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(EachTextForm, ReadsTheLoggersLinesAndTheSameLinesReSaved) {
  const std::uint8_t form = GetParam();
  const std::vector<std::string> lines = LogLines(form, SomeWords());
  std::vector<format::Sample> expected;
  for (std::uint32_t word : SomeWords()) expected.push_back(format::SampleOfWord(word));
  if (form == format::lfAllChannels) {
    // A row for each scan, and the INVALID line between them.
    expected = {format::SampleOfWord(SomeWords()[0]), format::SampleOfWord(SomeWords()[1]), format::SampleOfWord(SomeWords()[2]),
                format::SampleOfWord(kInvalidWord), format::SampleOfWord(SomeWords()[4]), format::SampleOfWord(SomeWords()[5]), format::SampleOfWord(SomeWords()[6])};
  }

  const ReadOut written = Read(form, WithCr(lines));
  EXPECT_EQ(written.Words, expected);
  EXPECT_EQ(written.Findings, std::vector<std::string>(lines.size(), ""));

  // LF alone: every line read, every line said to be so.
  const ReadOut lf = Read(form, lines);
  EXPECT_EQ(lf.Words, expected);
  EXPECT_EQ(lf.Findings, std::vector<std::string>(lines.size(), "LF;"));

  // Quotes gone, as a spreadsheet writes a CSV back.
  std::vector<std::string> unquoted;
  for (const std::string& line : lines) unquoted.push_back(WithoutQuotes(line));
  const ReadOut bare = Read(form, WithCr(unquoted));
  EXPECT_EQ(bare.Words, expected);
  if (form != format::lfClearAll) {
    EXPECT_EQ(bare.Findings[0], "unquoted;");
  }
}

TEST_P(EachTextForm, ReadOnFromAKeptPlaceAsStraightThrough) {
  const std::uint8_t form = GetParam();
  std::vector<std::uint32_t> words;
  for (int i = 0; i < 40; ++i) words.push_back(Valid(static_cast<unsigned>(i % 3), i));
  const std::vector<std::string> lines = WithCr(LogLines(form, words));
  for (std::size_t split = 1; split < lines.size(); ++split) {
    recording::TextLineReader first(form);
    ReadLines(first, std::vector(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(split)));
    recording::TextLineReader resumed(form, first.Here());
    const ReadOut rest = ReadLines(resumed, std::vector(lines.begin() + static_cast<std::ptrdiff_t>(split), lines.end()));
    const ReadOut whole = Read(form, lines);
    EXPECT_EQ(rest.Words, std::vector(whole.Words.end() - static_cast<std::ptrdiff_t>(rest.Words.size()), whole.Words.end()))
        << "split at line " << split;
    EXPECT_EQ(rest.Findings, std::vector<std::string>(rest.Findings.size(), "")) << "split at line " << split;
    EXPECT_EQ(resumed.Here().Line, lines.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, EachTextForm, ::testing::ValuesIn(kTextForms),
                         [](const ::testing::TestParamInfo<std::uint8_t>& param) {
                           std::string name(format::FormName(param.param));
                           std::erase(name, ' ');
                           return name;
                         });

// One damaged line is one finding: the lines after it read, their numbers
// picked up again from what they carry.
TEST(TextLineReader, OneDamagedLineIsOneFinding) {
  std::vector<std::uint32_t> words;
  for (int i = 0; i < 12; ++i) words.push_back(Valid(static_cast<unsigned>(i % 4), i));
  struct Case {  // the line numbers count from 0, the header being 0
    std::uint8_t Form;
    const char* What;
    std::function<void(std::vector<std::string>&)> Damage;
    std::size_t DamagedLine;  // in the lines after the change; npos for none
    std::size_t WordsLost;
  };
  constexpr std::size_t kNone = std::string::npos;
  const Case cases[] = {
      // Told at the line after the gap, whose number does not follow.
      {format::lfClearAll, "a line lost", [](auto& l) { l.erase(l.begin() + 5); }, 5, 2},
      {format::lfClearAll, "a digit changed", [](auto& l) { l[5][0] = 'x'; }, 5, 1},
      {format::lfClearAll, "a CR lost", [](auto& l) { l[5].pop_back(); }, 5, 1},
      {format::lfSingleSample, "a line lost", [](auto& l) { l.erase(l.begin() + 5); }, kNone, 1},
      {format::lfSingleSample, "Ch OK flipped", [](auto& l) { l[5][0] = l[5][0] == '0' ? '1' : '0'; }, 5, 1},
      {format::lfAllChannels, "a row's field spoilt", [](auto& l) { l[2].insert(l[2].size() - 1, "x"); }, 2, 4},
      {format::lfAllChannels, "the header of another form",
       [](auto& l) { l[0] = std::string(format::HeaderLine(format::lfClearAll)); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(format::FormName(c.Form)) + ": " + c.What);
    std::vector<std::string> lines = WithCr(LogLines(c.Form, words));
    c.Damage(lines);
    const ReadOut out = Read(c.Form, lines);
    for (std::size_t i = 0; i < out.Findings.size(); ++i) {
      if (i == c.DamagedLine) {
        EXPECT_TRUE(out.Findings[i].starts_with("damaged: ")) << "line " << i + 1;
      } else {
        EXPECT_EQ(out.Findings[i], "") << "line " << i + 1;
      }
    }
    EXPECT_EQ(out.Words.size(), words.size() - c.WordsLost);
  }
}

// An All Channels row holds eight fields after its number, and values
// that fit: what the first damaged line is told as, and the words before.
TEST(TextLineReader, AllChannelsRowsMustHoldEightFields) {
  const struct {
    std::vector<std::string> Lines;
    std::size_t Words;
    std::string Reason;
  } cases[] = {
      {{"0,1,2,3,4,5,6,7,8", "1,1,,,,,,,,"}, 8, "more than 8 channel fields"},
      {{"0,1,2,3,4,5,6,7,8", "1,1,2"}, 8, "does not hold 8 channel fields"},
      {{"0,,,,,,,,"}, 0, "holds no value"},
      {{"0,1,,,,,,,32768"}, 0, "not a 16-bit decimal"},
      {{"0,INVALID,80000000"}, 0, "31 bits"},
      {{"0,INVALID,7FFFFFFF", "2,1,,,,,,,"}, 1, "row number does not follow"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines{std::string(format::HeaderLine(format::lfAllChannels))};
    lines[0].pop_back();  // its LF: the reader takes lines without
    for (const std::string& line : c.Lines) lines.push_back(line + '\r');
    const ReadOut out = Read(format::lfAllChannels, lines);
    EXPECT_EQ(out.Words.size(), c.Words) << c.Reason;
    EXPECT_NE(out.Findings.back().find(c.Reason), std::string::npos) << out.Findings.back();
  }
}

}  // namespace
}  // namespace recording_test
