// logconvert --check on every form, run as its users run it: recordings
// written with the logger's own formatter from known words, damaged in
// known places, judged by the exit status, the text report and the JSON
// report read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CheckResult.h"
#include "JsonReader.h"
#include "LogconvertFixture.h"
#include "format/LogFormat.h"

namespace logconvert_testing {
namespace {

// Bit 31 is set and bit 16 clear, the reverse of the words that Valid makes for channels 0 to 7.
constexpr std::uint32_t kInvalidWord = 0x80001234u;

// Puts the channel from bit 20 up, sets bit 16 and keeps the counts in the low half. The cast to
// 16 bits stops a negative count's sign from filling the upper bits: Valid(2, -300) is 0x0021FED4.
std::uint32_t Valid(unsigned channel, int counts) {
  return 0x00010000u | (channel << 20) | static_cast<std::uint16_t>(counts);
}

// Least significant byte first by shifting, so the result does not depend on the host's byte
// order: 0x00710007 becomes 07 00 71 00.
std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t word : words) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return bytes;
}

// The file the logger writes for `words` in `format`, in buffers of 400
// bytes, so text rows are cut at buffer ends as in a real run.
std::string LogOf(std::uint8_t format, const std::vector<std::uint32_t>& words) {
  // 400 bytes are 100 words, so with 8 channels the first buffer ends after 12 whole scans and 4
  // words of the next.
  return LiveLog(format, Bytes(words), 400);
}

// Ordinary scans of `channels` channels; channel 0 swings over the whole
// 16-bit range, channel c > 0 between 100c and -300c.
int ScanValue(unsigned channel, unsigned scan) {
  // Both ends of the 16-bit range, so channel 0 also counts as samples at the limits wherever a
  // test looks at clipping.
  if (channel == 0) return scan % 2 == 0 ? -32768 : 32767;
  return scan % 2 == 0 ? 100 * static_cast<int>(channel) : -300 * static_cast<int>(channel);
}
// Words go scan by scan with the channels rising, so a word's index is scan * channels + channel.
// The tests below insert and erase by that index: with 8 channels, word 244 is channel 4 of scan
// 30.
std::vector<std::uint32_t> Scans(unsigned scans, unsigned channels) {
  std::vector<std::uint32_t> words;
  for (unsigned s = 0; s < scans; ++s) {
    for (unsigned c = 0; c < channels; ++c) words.push_back(Valid(c, ScanValue(c, s)));
  }
  return words;
}

// 40 scans of 8 channels with two invalid words (words 12 and 100) and two
// breaks: channel 5 missing from scan 20 (word 167, channel 6 after 4) and
// channel 2 twice in scan 30 (word 244).
struct Damaged {
  // In file order with the invalid words among them, so an index here is the word number a report
  // gives.
  std::vector<std::uint32_t> Words;
  std::array<std::vector<int>, 8> Values;  // the valid words' counts by channel
};
// Word numbers count the invalid words too. Scans 0 to 19 are 160 words and 2 invalid ones;
// channels 0 to 4 of scan 20 then take words 162 to 166, which puts channel 6 at 167. In all 320
// words, less one, plus one, plus two invalid make 322.
Damaged KnownDamage() {
  Damaged d;
  // Keeps the words and the values by channel in step; invalid words bypass it, so they stay out
  // of the expected statistics.
  const auto push = [&](unsigned c, int v) {
    d.Words.push_back(Valid(c, v));
    d.Values[c].push_back(v);
  };
  for (unsigned s = 0; s < 40; ++s) {
    for (unsigned c = 0; c < 8; ++c) {
      if (s == 20 && c == 5) continue;
      push(c, ScanValue(c, s));
      // Tested after the push, so the invalid word itself gets index 12 or 100. Its own push moves
      // the size on to 13 or 101, so it is added once at each place.
      if (d.Words.size() == 12 || d.Words.size() == 100) d.Words.push_back(kInvalidWord);
      // The repeat follows channel 2's own word and counts as a sample: channel 2 ends with 41
      // values, while channel 5, skipped in scan 20, has 39.
      if (s == 30 && c == 2) push(2, 7);
    }
  }
  return d;
}

// Raw has to stay first: the test that compares all forms takes the report at index 0 as its
// reference and holds the other three against it.
const struct FormCase {
  std::uint8_t Format;
  const char* Name;
} kForms[] = {
    {format::lfRaw, "Raw"},
    {format::lfSingleSample, "Single Sample"},
    {format::lfAllChannels, "All Channels"},
    {format::lfClearAll, "Clear All"},
};

// The default stem carries a rate of 1000, so under it a duration is the number of words over
// 1000. The ending for the form is added here, and one test relies on a name and contents that
// disagree being refused.
std::string FileName(std::uint8_t format, const std::string& stem = "20240102_030405 1000 Hz @ 1") {
  return stem + std::string(format::ExtensionText(format));
}

// One field of each object in a report's list, in the list's order, so that a whole list can be
// compared at once.
std::vector<double> Numbers(const JsonValue& array, const std::string& key) {
  std::vector<double> out;
  for (const JsonValue& item : array.Array()) out.push_back(item[key].Number());
  return out;
}

// Gives the same 322 words to the check in four forms and expects the same figures from each. Only
// the place of the repeated channel is left open, and only for All Channels.
TEST_F(logconvert, CheckReportsEachFormOfTheSameWordsAlike) {
  const Damaged known = KnownDamage();
  // The expected break positions below are constants, so the layout they rest on is pinned first;
  // a change to KnownDamage then fails here and not as a wrong finding.
  ASSERT_EQ(known.Words.size(), 322u);
  ASSERT_EQ(known.Words[167], Valid(6, ScanValue(6, 20)));
  ASSERT_EQ(known.Words[244], Valid(2, 7));
  for (const FormCase& form : kForms) {
    SCOPED_TRACE(form.Name);
    const std::string name = FileName(form.Format);
    const std::string contents = LogOf(form.Format, known.Words);
    WriteFile(name, contents);

    const Outcome json = Run({"--check", "--json", name});
    // Status 3 means that the file was read and found unsound. The findings are on standard
    // output, so standard error has to be empty.
    ASSERT_EQ(json.ExitCode, 3) << json.Err;
    EXPECT_EQ(json.Err, "");
    const JsonValue report = JsonReader::Read(json.Out);
    EXPECT_EQ(report["file"].Text(), name);
    EXPECT_EQ(report["form"].Text(), form.Name);
    EXPECT_EQ(report["bytes"].Number(), static_cast<double>(contents.size()));
    EXPECT_EQ(report["words"].Number(), 322);
    EXPECT_EQ(report["scans"].Number(), 41);  // the repeated channel 2 starts one
    EXPECT_EQ(report["scan_channels"].Number(), 8);
    EXPECT_EQ(report["rate"].Number(), 1000);
    // The rate counts words, not scans, and the invalid words take their time as well: 322 words
    // at 1000 a second.
    EXPECT_DOUBLE_EQ(report["duration"].Number(), 0.322);
    const JsonArray& channels = report["channels"].Array();
    ASSERT_EQ(channels.size(), 8u);
    for (unsigned c = 0; c < 8; ++c) {
      SCOPED_TRACE(c);
      const std::vector<int>& values = known.Values[c];
      double sum = 0;
      // Sums of doubles, as the squares outgrow a 32-bit integer: 40 squares near 2^30 come to
      // about 4.3e10. Channel 0 has 20 values of each extreme, so its sum is -20 and its mean
      // -0.5.
      double squares = 0;
      for (const int v : values) {
        sum += v;
        squares += static_cast<double>(v) * v;
      }
      const auto n = static_cast<double>(values.size());
      EXPECT_EQ(channels[c]["channel"].Number(), c);
      EXPECT_EQ(channels[c]["count"].Number(), n);
      EXPECT_EQ(channels[c]["min"].Number(), *std::min_element(values.begin(), values.end()));
      EXPECT_EQ(channels[c]["max"].Number(), *std::max_element(values.begin(), values.end()));
      EXPECT_DOUBLE_EQ(channels[c]["mean"].Number(), sum / n);
      // The root of the mean square, with the mean not taken off first, so a constant channel's
      // RMS is its absolute value.
      EXPECT_DOUBLE_EQ(channels[c]["rms"].Number(), std::sqrt(squares / n));
    }
    EXPECT_EQ(report["invalid_words"]["count"].Number(), 2);
    // The invalid words are listed by their own index among all words, not by the count of valid
    // words before them.
    EXPECT_EQ(Numbers(report["invalid_words"]["first"], "word"), (std::vector<double>{12, 100}));
    const JsonValue& breaks = report["breaks"];
    EXPECT_EQ(breaks["count"].Number(), 2);
    // All Channels does not keep the order within a row, so a repeated
    // channel lands somewhere else in its row: only the gap's place is sure.
    const std::size_t placed = form.Format == format::lfAllChannels ? 1 : 2;
    // Shortens a list to the breaks whose place is sure. The same resize fills a list that is too
    // short with zeros, and as no expected value is zero, a break absent from the report fails the
    // comparison.
    const auto first = [&](const char* key) {
      std::vector<double> all = Numbers(breaks["first"], key);
      all.resize(placed);
      return all;
    };
    const auto expect = [&](std::vector<double> values) {
      values.resize(placed);
      return values;
    };
    EXPECT_EQ(first("word"), expect({167, 244}));
    EXPECT_EQ(first("channel"), expect({6, 2}));
    EXPECT_EQ(first("after"), expect({4, 2}));
    // After channel 4 comes 5, but 6 was found; after the first channel 2 comes 3, but 2 was found
    // again.
    EXPECT_EQ(first("expected"), expect({5, 3}));
    if (form.Format == format::lfRaw) {
      // Raw has no header, so a word's byte is four times its index: 668 and 976.
      EXPECT_EQ(Numbers(breaks["first"], "byte"), (std::vector<double>{167 * 4, 244 * 4}));
    } else if (form.Format == format::lfSingleSample || form.Format == format::lfClearAll) {
      // One line a word after the header line.
      EXPECT_EQ(Numbers(breaks["first"], "line"), (std::vector<double>{169, 246}));
    }
    EXPECT_EQ(report["unparsed_lines"]["count"].Number(), 0);
    EXPECT_EQ(report["partial_word_bytes"].Number(), 0);
    EXPECT_FALSE(report["sound"].Bool());

    const Outcome text = Run({"--check", name});
    ASSERT_EQ(text.ExitCode, 3) << text.Err;
    // Channel 0: -32768 and 32767 by turns, 40 of each.
    EXPECT_NE(text.Out.find("\n      0         40  -32768   32767       -0.500    32767.500\n"), std::string::npos)
        << text.Out;
    // The searched texts begin with a line end, which ties them to the start of a line: a match
    // inside another line does not count.
    EXPECT_NE(text.Out.find("\nScans:     41 of 8 channels (0 to 7)\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("\nDuration:  0.322000 s\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find(": channel 6 after channel 4, 5 expected\n"), std::string::npos) << text.Out;
    EXPECT_TRUE(text.Out.ends_with("\nSound: no\n")) << text.Out;
  }
}

// Whole scans in each form have to come out sound, with the scan's width found from the words.
// With one channel each word repeats the channel before it, and a single scan of 3 has no second
// scan to confirm its width; neither may be taken for a break.
TEST_F(logconvert, CheckFindsSoundRecordingsOfAnyScanLength) {
  const struct {
    unsigned Channels;
    unsigned Scans;
  } cases[] = {{8, 100}, {4, 33}, {1, 50}, {3, 1}};
  for (const auto& c : cases) {
    for (const FormCase& form : kForms) {
      SCOPED_TRACE(std::to_string(c.Channels) + " channels, " + form.Name);
      const std::string name = FileName(form.Format);
      WriteFile(name, LogOf(form.Format, Scans(c.Scans, c.Channels)));
      const Outcome r = Run({"--check", "--json", name});
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
      const JsonValue report = JsonReader::Read(r.Out);
      EXPECT_EQ(report["scan_channels"].Number(), c.Channels);
      EXPECT_EQ(report["scans"].Number(), c.Scans);
      EXPECT_EQ(report["words"].Number(), c.Scans * c.Channels);
      EXPECT_EQ(report["breaks"]["count"].Number(), 0);
      EXPECT_TRUE(report["sound"].Bool());
      const Outcome text = Run({"--check", name});
      EXPECT_TRUE(text.Out.ends_with("\nSound: yes\n")) << text.ExitCode << "\n" << text.Out << text.Err;
    }
  }
}

// The --check --json report of a file that the check must find unsound.
JsonValue UnsoundReport(const Outcome& r) {
  // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value and so
  // do not fit a function that returns one. A wrong status is recorded and the report is still
  // read.
  EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
  return JsonReader::Read(r.Out);
}

// A text log with line `line` (1: the header) changed by `change`.
using LineChange = std::function<void(std::vector<std::string>& lines)>;
std::string ChangedLog(std::uint8_t format, const std::vector<std::uint32_t>& words, const LineChange& change) {
  const std::string log = LogOf(format, words);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < log.size();) {
    // The log has to end in LF. Without one, find gives npos, the sum wraps to 0 and the loop
    // starts over from the first line.
    const std::size_t end = log.find('\n', at) + 1;
    lines.push_back(log.substr(at, end - at));
    at = end;
  }
  change(lines);
  std::string out;
  for (const auto& line : lines) out += line;
  return out;
}

// Damages one place of a text log at a time and checks that the reader names the line, gives the
// reason and goes on at the next line. A rejected line costs the words it held: one where a line
// is a word, eight for an All Channels row, which is why the lost CR leaves 152 of 160.
TEST_F(logconvert, CheckCountsDamagedLinesAndReadsOnPastThem) {
  const std::vector<std::uint32_t> words = Scans(20, 8);  // 160 words, lines 2 to 161 where one a word
  const struct {
    const char* What;
    std::uint8_t Format;
    LineChange Change;
    std::vector<double> BadLines;
    double BadCount;
    double Words;
    std::string Reason;
  } cases[] = {
      {"a mangled field", format::lfSingleSample, [](auto& l) { l[4] = "0,\"00410005\",3,1,\"00\",5\r\n"; }, {5}, 1, 159,
       "the channel field does not match the raw word"},
      {"a missing line", format::lfClearAll, [](auto& l) { l.erase(l.begin() + 9); }, {10}, 1, 158,
       "the line number does not follow"},
      {"a lost CR", format::lfAllChannels, [](auto& l) { l[6].erase(l[6].size() - 2, 1); }, {7}, 1, 152,
       "does not end in CR LF"},
      {"a cut last line", format::lfClearAll, [](auto& l) { l.back().resize(20); }, {161}, 1, 159,
       "stops before its line end"},
      {"a wrong header", format::lfSingleSample, [](auto& l) { l[0] = "Ch OK,Raw\r\n"; }, {1}, 1, 160,
       "not the header line"},
      {"twelve lines of noise", format::lfSingleSample,
       [](auto& l) { l.insert(l.begin() + 3, 12, std::string("noise\r\n")); },
       {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 12, 160, "the Ch OK field is not 0 or 1"},
      // Longer than the pieces the file is read in, so it spans three.
      {"a line of 3 MiB", format::lfClearAll, [](auto& l) { l.insert(l.begin() + 3, std::string(3 << 20, '7') + "\r\n"); },
       {4}, 1, 160, "far longer than any log line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string name = FileName(c.Format);
    WriteFile(name, ChangedLog(c.Format, words, c.Change));
    const JsonValue report = UnsoundReport(Run({"--check", "--json", name}));
    EXPECT_EQ(report["unparsed_lines"]["count"].Number(), c.BadCount);
    EXPECT_EQ(Numbers(report["unparsed_lines"]["first"], "line"), c.BadLines);
    // Only the first listed line's reason is compared, which is enough because each case has a
    // single kind of damage.
    EXPECT_NE(report["unparsed_lines"]["first"][0]["reason"].Text().find(c.Reason), std::string::npos);
    EXPECT_EQ(report["words"].Number(), c.Words);
    // A line that does not parse is not an invalid word: the two findings are counted apart.
    EXPECT_EQ(report["invalid_words"]["count"].Number(), 0);
    const Outcome text = Run({"--check", name});
    // The text report puts the first bad line directly under the count, so both are matched as one
    // piece.
    EXPECT_NE(text.Out.find("\nLines that do not parse: " + std::to_string(static_cast<int>(c.BadCount)) + "\n  line " +
                            std::to_string(static_cast<int>(c.BadLines[0])) + ": "),
              std::string::npos)
        << text.Out;
  }
}

// A log re-saved by another program: LF alone for CR LF, or the quotes
// gone. Said once for the file, and its lines read all the same, so that
// the figures come out as for the log itself.
TEST_F(logconvert, CheckReadsALogReSavedByAnotherProgramAndSaysSoOnce) {
  // The words are the damaged ones, so the check has to show that it still finds two invalid words
  // and two breaks in the re-saved file, besides telling of the line ends or quotes.
  const Damaged known = KnownDamage();
  // Strips each CR, each quote or both, byte by byte, and leaves the rest as it is, so the line
  // count stays that of the original.
  const auto changed = [](std::string log, bool lf, bool unquoted) {
    std::string out;
    for (const char c : log) {
      if ((lf && c == '\r') || (unquoted && c == '"')) continue;
      out += c;
    }
    return out;
  };
  const struct {
    const char* What;
    std::uint8_t Format;
    std::string Name;
    bool Lf;
    bool Unquoted;
  } cases[] = {
      {"Single Sample, LF", format::lfSingleSample, FileName(format::lfSingleSample), true, false},
      {"All Channels, LF", format::lfAllChannels, FileName(format::lfAllChannels), true, false},
      {"Clear All, LF", format::lfClearAll, FileName(format::lfClearAll), true, false},
      {"Single Sample, no quotes", format::lfSingleSample, FileName(format::lfSingleSample), false, true},
      {"All Channels, no quotes", format::lfAllChannels, FileName(format::lfAllChannels), false, true},
      {"Single Sample, LF and no quotes", format::lfSingleSample, FileName(format::lfSingleSample), true, true},
      {"a .csv of no log's name, LF", format::lfSingleSample, "export.csv", true, false},
      {"a .csv of no log's name, no quotes", format::lfAllChannels, "export.csv", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string original = LogOf(c.Format, known.Words);
    // Includes the header: 323 for Single Sample, one line for each of the 322 words and one more.
    const auto lines = static_cast<double>(std::count(original.begin(), original.end(), '\n'));
    // Single Sample quotes every line; All Channels its header alone.
    const double lfLines = c.Lf ? lines : 0;
    const double unquotedLines = !c.Unquoted ? 0 : c.Format == format::lfSingleSample ? lines : 1;
    WriteFile(FileName(c.Format), original);
    // The untouched log's report has to be taken before the next write, because in most cases both
    // files have the same name and the changed log replaces the original.
    const JsonValue expected = JsonReader::Read(Run({"--check", "--json", FileName(c.Format)}).Out);
    WriteFile(c.Name, changed(original, c.Lf, c.Unquoted));

    const Outcome json = Run({"--check", "--json", c.Name});
    ASSERT_EQ(json.ExitCode, 3) << json.Err;
    const JsonValue report = JsonReader::Read(json.Out);
    EXPECT_EQ(report["form"].Text(), expected["form"].Text());
    // "export.csv" says nothing of the form, so there it has to be found from the contents,
    // although those were changed; the report tells which way it was found.
    EXPECT_EQ(report["form_by_name"].Bool(), c.Name == FileName(c.Format));
    EXPECT_EQ(report["unparsed_lines"]["count"].Number(), 0);
    for (const char* key : {"words", "scans", "scan_channels"}) EXPECT_EQ(report[key].Number(), expected[key].Number()) << key;
    EXPECT_EQ(report["invalid_words"]["count"].Number(), 2);
    EXPECT_EQ(report["breaks"]["count"].Number(), 2);
    // Compared with the original's report and not with constants, as All Channels may place the
    // repeated channel elsewhere in its row.
    EXPECT_EQ(Numbers(report["breaks"]["first"], "word"), Numbers(expected["breaks"]["first"], "word"));
    EXPECT_EQ(Numbers(report["channels"], "rms"), Numbers(expected["channels"], "rms"));
    EXPECT_EQ(report["lf_line_ends"]["count"].Number(), lfLines);
    EXPECT_EQ(report["quotes_missing"]["count"].Number(), unquotedLines);
    if (c.Lf) {
      EXPECT_EQ(report["lf_line_ends"]["first_line"].Number(), 1);
    }
    if (c.Unquoted) {
      EXPECT_EQ(report["quotes_missing"]["first_line"].Number(), 1);
    }
    EXPECT_FALSE(report["sound"].Bool());

    const Outcome text = Run({"--check", c.Name});
    // True when the text occurs exactly once: the second search starts one character after the
    // first match.
    const auto once = [&](const std::string& line) {
      const auto at = text.Out.find(line);
      return at != std::string::npos && text.Out.find(line, at + 1) == std::string::npos;
    };
    // Comparing with the case's flag tests both directions: the line occurs once where LF stands
    // alone, and not at all where the CR LF were kept.
    EXPECT_EQ(once("\nLine ends: LF alone on " + std::to_string(static_cast<int>(lfLines)) +
                   " lines from line 1, where the logger writes CR LF: another program re-saved the file;"
                   " the lines are read all the same\n"),
              c.Lf)
        << text.Out;
    EXPECT_EQ(once("\nQuotes:    none on "), c.Unquoted) << text.Out;
    EXPECT_NE(text.Out.find("\nLines that do not parse: 0\n"), std::string::npos) << text.Out;
  }
}

// Ch OK and the ???? column are the logger's channel check of each word
// against the word two back: a field that disagrees with the words is
// damage, not a sound recording.
TEST_F(logconvert, CheckFindsAChOkOrAMissingColumnThatDisagreesWithTheWords) {
  const std::vector<std::uint32_t> words = Scans(20, 8);
  const struct {
    const char* What;
    std::uint8_t Format;
    LineChange Change;
    const char* Reason;
  } cases[] = {
      {"Ch OK 0 made 1", format::lfSingleSample, [](auto& l) { l[30][0] = '1'; }, "the Ch OK field does not follow"},
      {"???? moved a column", format::lfClearAll,
       [](auto& l) {
         // Finds the mark with its leading space and puts four 0x97 bytes in its place, so the
         // line still has one entry of the same width there.
         const std::size_t at = l[30].find(" ????");
         l[30].replace(at, 5, " \x97\x97\x97\x97");
         // Moves the mark by whole steps of five bytes: two steps right if it stood directly after
         // the first tab, otherwise one step left. The line's length does not change, so the
         // mark's place is the only thing wrong with it.
         l[30].replace(at == l[30].find('\t') + 1 ? at + 10 : at - 5, 5, " ????");
       },
       "the ???? column does not follow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string name = FileName(c.Format);
    WriteFile(name, ChangedLog(c.Format, words, c.Change));
    const JsonValue report = UnsoundReport(Run({"--check", "--json", name}));
    // The changed field must not spread: the lines after it are still judged by the words, and
    // each of them parses.
    EXPECT_EQ(report["unparsed_lines"]["count"].Number(), 1);
    EXPECT_EQ(report["unparsed_lines"]["first"][0]["line"].Number(), 31);
    EXPECT_NE(report["unparsed_lines"]["first"][0]["reason"].Text().find(c.Reason), std::string::npos);
    EXPECT_FALSE(report["sound"].Bool());
  }
}

// One recording written by the logger's formatter in each form is one set
// of findings: the same words, invalid words and breaks at the same words.
// All Channels rows keep their values in channel order; where that hides
// where a break happened, the report says from where on it may lie, and a
// first run of whole scans is taken to start where the first other row
// says, which the report says too.
TEST_F(logconvert, CheckFindsTheSameInEveryFormOfOneRecording) {
  // Whole scans with the first `from` words taken off, so that the recording begins inside a scan:
  // scans(300, 3, 1) has 899 words and starts at channel 1.
  const auto scans = [](unsigned count, unsigned channels, std::size_t from) {
    std::vector<std::uint32_t> words = Scans(count, channels);
    words.erase(words.begin(), words.begin() + static_cast<long>(from));
    return words;
  };
  // Puts `put` in place of `replacing` words from index `at`. Nothing put for one word replaced
  // loses that word, and a replacement of 0 is a plain insertion. Where calls are nested, the
  // inner one works at the later index, so the outer insertion does not disturb where it was
  // aimed.
  const auto with = [](std::vector<std::uint32_t> words, std::size_t at, std::vector<std::uint32_t> put,
                       std::size_t replacing = 0) {
    words.erase(words.begin() + static_cast<long>(at), words.begin() + static_cast<long>(at + replacing));
    words.insert(words.begin() + static_cast<long>(at), put.begin(), put.end());
    return words;
  };
  // With 7 channels, word 500 is channel 3 of scan 71. Three invalid words in place of channels 3
  // to 5 leave channel 6 directly after channel 2, which is the one break that case expects.
  const std::vector<std::uint32_t> invalid3(3, kInvalidWord);
  // Breaks is the number for each form. MidScanChannel is set only where the recording starts
  // inside a scan, and it is the channel of the first word: 4 when four words of a 7-channel scan
  // are taken off.
  const struct {
    const char* What;
    std::vector<std::uint32_t> Words;
    std::size_t BufferWords;
    double Breaks;
    int MidScanChannel;  // All Channels' start taken, or -1
  } cases[] = {
      {"3 channels, starting mid-scan", scans(300, 3, 1), 100, 0, 1},
      {"7 channels, starting mid-scan", scans(200, 7, 4), 100, 0, 4},
      {"starting mid-scan, with runs of invalid words",
       with(with(scans(300, 3, 2), 450, {kInvalidWord}), 200, invalid3), 100, 0, 2},
      {"invalid words in place of samples", with(scans(150, 7, 0), 500, invalid3, 3), 100, 1, -1},
      {"a word lost, 3 channels", with(scans(1000, 3, 0), 1500, {}, 1), 1024, 1, -1},
      {"a word lost, 8 channels", with(scans(100, 8, 0), 300, {}, 1), 100, 1, -1},
      {"a word repeated", with(scans(100, 8, 0), 244, {Valid(3, 7)}), 100, 1, -1},
      {"a stray word beyond the scan", with(scans(100, 3, 0), 150, {Valid(3, 7)}), 100, 1, -1},
      {"invalid words and breaks", KnownDamage().Words, 100, 2, -1},
  };
  // The four numbers that describe a break, as plain arrays, so that the lists of two reports can
  // be compared whole.
  const auto breaks = [](const JsonValue& report) {
    std::vector<std::array<double, 4>> out;
    for (const JsonValue& b : report["breaks"]["first"].Array()) {
      out.push_back({b["word"].Number(), b["channel"].Number(), b["after"].Number(), b["expected"].Number()});
    }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Both arrays run parallel to kForms, so an index means the same form in all three.
    std::array<JsonValue, 4> reports;
    std::array<std::string, 4> texts;
    for (std::size_t f = 0; f < 4; ++f) {
      const std::string name = FileName(kForms[f].Format);
      // The buffer's size is in bytes, hence four times the words. Each form gets the same words
      // cut at the same places, so a difference between reports comes from the form.
      WriteFile(name, LiveLog(kForms[f].Format, Bytes(c.Words), 4 * c.BufferWords));
      reports[f] = JsonReader::Read(Run({"--check", "--json", name}).Out);
      texts[f] = Run({"--check", name}).Out;
    }
    const JsonValue& raw = reports[0];
    // Ties the reference to a known number first. Without this, four reports that agreed on a
    // wrong count would pass.
    ASSERT_EQ(raw["breaks"]["count"].Number(), c.Breaks);
    for (std::size_t f = 1; f < 4; ++f) {
      SCOPED_TRACE(kForms[f].Name);
      const JsonValue& report = reports[f];
      for (const char* key : {"words", "scans", "scan_channels"}) {
        EXPECT_EQ(report[key].Number(), raw[key].Number()) << key;
      }
      EXPECT_EQ(report["invalid_words"]["count"].Number(), raw["invalid_words"]["count"].Number());
      EXPECT_EQ(Numbers(report["invalid_words"]["first"], "word"), Numbers(raw["invalid_words"]["first"], "word"));
      EXPECT_EQ(report["breaks"]["count"].Number(), raw["breaks"]["count"].Number());
      EXPECT_EQ(report["sound"].Bool(), raw["sound"].Bool());
      // These forms keep the order of the words, so each break has to be found at exactly the word
      // that Raw gives, and no start has to be assumed.
      if (kForms[f].Format != format::lfAllChannels) {
        EXPECT_EQ(breaks(report), breaks(raw));
        EXPECT_TRUE(report["mid_scan_start"].IsNull());
        continue;
      }
      // Seen where it is, or where the rows let it show with the first place
      // it may have happened at.
      const JsonArray& found = report["breaks"]["first"].Array();
      // An ASSERT, because the loop below reads both lists by the same index.
      ASSERT_EQ(found.size(), raw["breaks"]["first"].Array().size());
      for (std::size_t i = 0; i < found.size(); ++i) {
        // Raw holds the words in the order they came, so its report gives the true place.
        const double truth = raw["breaks"]["first"][i]["word"].Number();
        const JsonValue& earliest = found[i]["earliest"];
        // No "earliest" means that the report claims the exact place, and then it has to be the
        // true one.
        if (earliest.IsNull()) {
          EXPECT_EQ(found[i]["word"].Number(), truth);
          continue;
        }
        // Otherwise the report gives a span, from "earliest" to the word where the break showed,
        // and the true place has to lie within it, ends included.
        EXPECT_LE(earliest["word"].Number(), truth);
        EXPECT_GE(found[i]["word"].Number(), truth);
        EXPECT_NE(texts[f].find("\n    seen there; it may lie anywhere from word " +
                                std::to_string(static_cast<std::uint64_t>(earliest["word"].Number())) + " (line "),
                  std::string::npos)
            << texts[f];
      }
      if (c.MidScanChannel < 0) {
        EXPECT_TRUE(report["mid_scan_start"].IsNull());
      } else {
        // The first run of whole scans alone does not show where the scan began, so the channel
        // taken has to equal the one the recording really started with.
        EXPECT_EQ(report["mid_scan_start"]["channel"].Number(), c.MidScanChannel);
        EXPECT_NE(texts[f].find("\nStart:     taken as mid-scan at channel " + std::to_string(c.MidScanChannel) +
                                ": the rows before word "),
                  std::string::npos)
            << texts[f];
      }
    }
  }
}

// A rate in the name so small that no number of seconds holds the duration:
// still valid JSON, and a report that says so in a line.
TEST_F(logconvert, CheckWritesValidJsonWhateverTheRateInTheName) {
  // The file holds 40 words. Over 1e-310 that is 4e311, past the largest double, and JSON has no
  // way to write infinity, so the duration has to be null. Over 1e-300 it is 4e301, which a double
  // still holds, and over 2.5 it is 16. The names also try a capital E and a decimal comma.
  const struct {
    const char* Rate;
    double Value;
    bool Duration;
    const char* RateText;
    const char* DurationText;
  } cases[] = {
      {"1e-310", 1e-310, false, "1e-310", "none: at that rate it is beyond any number of seconds"},
      {"1E-300", 1e-300, true, "1e-300", "3.9999999999999997e+301 s"},
      {"2,5", 2.5, true, "2.5", "16.000000 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rate);
    const std::string name = std::string("20240102_030405 ") + c.Rate + " Hz @ 1 Raw.bin";
    WriteFile(name, Bytes(Scans(5, 8)));
    const Outcome json = Run({"--check", "--json", name});
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const JsonValue report = JsonReader::Read(json.Out);
    // The rate is given even where the duration cannot be: only the quotient is out of range.
    EXPECT_EQ(report["rate"].Number(), c.Value);
    EXPECT_EQ(report["duration"].IsNull(), !c.Duration);
    const Outcome text = Run({"--check", name});
    EXPECT_NE(text.Out.find(std::string("\nRate:      ") + c.RateText + " words/s (by its name)\nDuration:  " +
                            c.DurationText + "\n"),
              std::string::npos)
        << text.Out;
  }
}

// 80 words take 320 bytes, so the three extra bytes start at byte 320 and make the file 323 bytes
// long. They have to be reported as a remainder and must not be filled up into an 81st word, which
// the counts of words and invalid words would show.
TEST_F(logconvert, CheckReportsACutOffRawWordWithoutReadingIt) {
  std::vector<std::uint8_t> bytes = Bytes(Scans(10, 8));
  for (const int extra : {0x01, 0x02, 0x83}) bytes.push_back(static_cast<std::uint8_t>(extra));  // would be an invalid word
  const std::string name = FileName(format::lfRaw);
  WriteFile(name, bytes);
  const Outcome r = Run({"--check", "--json", name});
  ASSERT_EQ(r.ExitCode, 3) << r.Err;
  const JsonValue report = JsonReader::Read(r.Out);
  EXPECT_EQ(report["bytes"].Number(), 323);
  EXPECT_EQ(report["words"].Number(), 80);
  EXPECT_EQ(report["partial_word_bytes"].Number(), 3);
  EXPECT_EQ(report["invalid_words"]["count"].Number(), 0);
  EXPECT_EQ(report["breaks"]["count"].Number(), 0);
  const Outcome text = Run({"--check", name});
  EXPECT_NE(text.Out.find("\nPartial last word: 3 bytes at byte 320, not read as data\n"), std::string::npos)
      << text.Out;
}

// A vector's resize fills the new elements with zeros. The bytes are taken by value, so the
// caller's copy keeps its length and can be used again.
std::vector<std::uint8_t> WithZeros(std::vector<std::uint8_t> bytes, std::size_t zeros) {
  bytes.resize(bytes.size() + zeros);
  return bytes;
}

// A file system may fill the end that a power cut kept from the disk with
// zeros. As channel-0 words they would make the scan one channel wide and
// every real scan restart a break; they are a finding of their own.
TEST_F(logconvert, CheckSetsAsideTheZeroWordsAPowerCutLeavesAtTheEnd) {
  // The sizes place the start and the end of the zeros differently against the pieces the file is
  // read in. 32768 scans of 32 bytes are exactly 1 MiB, so in that case the zeros start where the
  // data's piece ends.
  const struct {
    const char* What;
    unsigned Scans;  // of 8 channels
    std::size_t Zeros;
    std::size_t Cut;  // zero bytes of a last word cut short
  } cases[] = {
      {"4096 zero bytes", 960, 4096, 0},
      {"zeros over four pieces", 960, (3 << 20) + 4, 0},
      {"zeros from a piece's start", 1 << 15, 4096, 0},  // the data fill the first piece
      {"a single zero word", 960, 4, 0},
      {"zeros and part of a zero word", 960, 4096, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string name = FileName(format::lfRaw);
    // The cut bytes are zeros too: with 4096 and 2 the run is 4098 bytes long, of which whole
    // words take 4096 and the last 2 are left over.
    const std::vector<std::uint8_t> bytes = WithZeros(Bytes(Scans(c.Scans, 8)), c.Zeros + c.Cut);
    WriteFile(name, bytes);
    // The recorded words alone. The scans and the duration are held against this number, so a zero
    // word taken as data would show in each of them.
    const double words = 8.0 * c.Scans;
    const Outcome json = Run({"--check", "--json", name});
    ASSERT_EQ(json.ExitCode, 3) << json.Err;
    const JsonValue report = JsonReader::Read(json.Out);
    EXPECT_EQ(report["bytes"].Number(), static_cast<double>(bytes.size()));
    EXPECT_EQ(report["words"].Number(), words);
    EXPECT_EQ(report["scans"].Number(), c.Scans);
    EXPECT_EQ(report["scan_channels"].Number(), 8);
    EXPECT_DOUBLE_EQ(report["duration"].Number(), words / 1000);
    // A zero word read as data would land in channel 0, so this channel's count is where it would
    // show first.
    EXPECT_EQ(report["channels"].Array()[0]["count"].Number(), c.Scans);
    EXPECT_EQ(report["channels"].Array()[0]["min"].Number(), -32768);
    EXPECT_EQ(report["breaks"]["count"].Number(), 0);
    EXPECT_EQ(report["invalid_words"]["count"].Number(), 0);
    // Whole zero words and the bytes after them are reported apart, and together they make up the
    // whole run of zeros.
    EXPECT_EQ(report["zero_tail_bytes"].Number(), static_cast<double>(c.Zeros));
    EXPECT_EQ(report["partial_word_bytes"].Number(), static_cast<double>(c.Cut));
    // The scans before the zeros are a recording, so the file is unsound because of its tail and
    // not for holding nothing.
    EXPECT_TRUE(report["nothing_recorded"].IsNull());
    EXPECT_FALSE(report["sound"].Bool());

    const Outcome text = Run({"--check", name});
    EXPECT_EQ(text.ExitCode, 3);
    EXPECT_NE(text.Out.find("\nScans:     " + std::to_string(c.Scans) + " of 8 channels (0 to 7)\n"), std::string::npos)
        << text.Out;
    EXPECT_NE(text.Out.find("\nBreaks in the channel sequence: 0\n"), std::string::npos) << text.Out;
    // The tail is counted in words here and in bytes in the JSON. It starts where the data end, at
    // 32 bytes a scan: byte 30720 after 960 scans.
    EXPECT_NE(text.Out.find("\nZero tail: " + std::to_string(c.Zeros / 4) +
                            " zero words at the end (what a power cut can leave), from byte " +
                            std::to_string(32 * c.Scans) + ", not read as data\n"),
              std::string::npos)
        << text.Out;
    EXPECT_EQ(text.Out.find("Nothing recorded"), std::string::npos) << text.Out;
    EXPECT_TRUE(text.Out.ends_with("\nSound: no\n")) << text.Out;
  }
}

// Zeros that something other than zeros follows are words like any other.
TEST_F(logconvert, CheckReadsZeroWordsBeforeOtherBytesAsData) {
  const std::vector<std::uint8_t> scans = Bytes(Scans(10, 8));
  // Scans, then zeros, then other bytes. Because of what follows them, the reader cannot settle
  // what a run of zeros is until it sees the end of the run, even when that lies pieces later.
  const auto joined = [&](std::size_t zeros, const std::vector<std::uint8_t>& after) {
    std::vector<std::uint8_t> bytes = WithZeros(scans, zeros);
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
  };
  // 2 MiB and 8 bytes of zeros are 524290 words, the (2 << 18) + 2 of the first case. In the
  // second case three bytes that make no whole word are enough to turn the 1024 zero words before
  // them into data.
  const struct {
    const char* What;
    std::vector<std::uint8_t> File;
    double Scans;  // of 8 channels
    double ZeroWords;
    double Cut;
  } cases[] = {
      {"zeros over three pieces, then scans", joined((2 << 20) + 8, scans), 20, (2 << 18) + 2, 0},
      {"zeros, then part of a word", joined(4096, {0x01, 0x02, 0x03}), 10, 1024, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string name = FileName(format::lfRaw);
    WriteFile(name, c.File);
    const Outcome r = Run({"--check", "--json", name});
    ASSERT_EQ(r.ExitCode, 3) << r.Err;
    const JsonValue report = JsonReader::Read(r.Out);
    EXPECT_EQ(report["words"].Number(), 8 * c.Scans + c.ZeroWords);
    // A zero word has 0 in its channel bits, so they all add to channel 0, on top of its one
    // sample a scan.
    EXPECT_EQ(report["channels"].Array()[0]["count"].Number(), c.Scans + c.ZeroWords);
    EXPECT_EQ(report["zero_tail_bytes"].Number(), 0);
    EXPECT_EQ(report["partial_word_bytes"].Number(), c.Cut);
    EXPECT_EQ(Run({"--check", name}).Out.find("Zero tail"), std::string::npos);
  }
}

// A file whose data never reached the disk, or that never got any, is no
// sound recording however little else is wrong with it.
TEST_F(logconvert, CheckFindsNothingRecordedInAnEmptyOrAllZeroFile) {
  // The text report gives these sentences in full, while the JSON has a short form of each, chosen
  // below by comparing the reason with this one.
  const std::string noSamples = "it holds no samples";
  const std::string onlyZeros = "it holds only zeros, as a file whose data never reached the disk does";
  // Sparse and Contents are not used together: where a size is given the file is written empty and
  // then grown. ZeroTail and Cut split the zeros of a Raw file as elsewhere, so three zero bytes
  // are all remainder and no tail.
  const struct {
    const char* What;
    std::uint8_t Format;
    std::string Contents;
    std::uintmax_t Sparse;  // else: the size it is given by a resize, all zeros
    std::string Reason;
    double ZeroTail;
    double Cut;
    double BadLines;
  } cases[] = {
      {"an empty Raw file", format::lfRaw, "", 0, noSamples, 0, 0, 0},
      {"an all-zero Raw file", format::lfRaw, "", (3 << 20) + 12, onlyZeros, (3 << 20) + 12, 0, 0},
      {"a zero Raw word cut short", format::lfRaw, std::string(3, '\0'), 0, onlyZeros, 0, 3, 0},
      {"a header line alone", format::lfSingleSample, std::string(format::HeaderLine(format::lfSingleSample)), 0, noSamples, 0, 0, 0},
      {"an empty text file", format::lfAllChannels, "", 0, noSamples, 0, 0, 1},
      {"an all-zero text file", format::lfClearAll, "", (2 << 20) + 5, onlyZeros, (2 << 20) + 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string name = FileName(c.Format);
    WriteFile(name, c.Contents);
    // Grows the file to several pieces of zeros without building them in memory first.
    if (c.Sparse > 0) fs::resize_file(PathOf(name), c.Sparse);
    const Outcome json = Run({"--check", "--json", name});
    ASSERT_EQ(json.ExitCode, 3) << json.Err;
    const JsonValue report = JsonReader::Read(json.Out);
    EXPECT_EQ(report["words"].Number(), 0);
    EXPECT_EQ(report["scan_channels"].Number(), 0);
    // The name has a rate, so the duration is a number, 0 words over 1000, and not the null of a
    // name without one.
    EXPECT_EQ(report["duration"].Number(), 0);
    EXPECT_EQ(report["nothing_recorded"].Text(), c.Reason == noSamples ? "no samples" : "only zeros");
    EXPECT_EQ(report["zero_tail_bytes"].Number(), c.ZeroTail);
    EXPECT_EQ(report["partial_word_bytes"].Number(), c.Cut);
    // An empty text file counts one unparsed line, while a header line alone counts none. A text
    // file of zeros counts none either: its bytes are all tail and no line.
    EXPECT_EQ(report["unparsed_lines"]["count"].Number(), c.BadLines);
    EXPECT_FALSE(report["sound"].Bool());
    const Outcome text = Run({"--check", name});
    EXPECT_EQ(text.ExitCode, 3);
    EXPECT_TRUE(text.Out.ends_with("\nNothing recorded: " + c.Reason + "\nSound: no\n")) << text.Out;
  }
}

// What a power cut leaves at the end of a text log is NUL bytes after its
// last line, or after part of it.
TEST_F(logconvert, CheckReportsNulBytesAtTheEndOfATextLog) {
  const std::vector<std::uint32_t> words = Scans(20, 8);
  const std::string nuls(4096, '\0');
  // ZeroTail is 0 only in the last case: there the CR LF after the NUL bytes means that they are
  // not at the end, so they are read as a line, and that line does not parse.
  const struct {
    const char* What;
    std::function<std::string(const std::string& log)> Change;
    double ZeroTail;
    bool CutLine;  // the log's last line, cut short, does not parse
    bool NulLine;  // a line of NUL bytes after the log's, which does not parse
  } cases[] = {
      {"after the last line", [&](const std::string& log) { return log + nuls; }, 4096, false, false},
      {"longer than a piece", [](const std::string& log) { return log + std::string((2 << 20) + 1, '\0'); },
       (2 << 20) + 1, false, false},
      {"after part of a line", [&](const std::string& log) { return log.substr(0, log.size() - 9) + nuls; }, 4096,
       true, false},
      {"not at the end", [&](const std::string& log) { return log + nuls + "\r\n"; }, 0, false, true},
  };
  for (const auto& c : cases) {
    for (const std::uint8_t format : {format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
      SCOPED_TRACE(std::string(c.What) + ", format " + std::to_string(format));
      const std::string log = LogOf(format, words);
      const std::string name = FileName(format);
      const std::string contents = c.Change(log);
      WriteFile(name, contents);
      const Outcome json = Run({"--check", "--json", name});
      ASSERT_EQ(json.ExitCode, 3) << json.Err;
      const JsonValue report = JsonReader::Read(json.Out);
      EXPECT_EQ(report["bytes"].Number(), static_cast<double>(contents.size()));
      EXPECT_EQ(report["zero_tail_bytes"].Number(), c.ZeroTail);
      // The number of LFs in the untouched log is also the number of its last line: 161 for Single
      // Sample. Cutting nine bytes off removes that line's end but not its number.
      const double lastLine = static_cast<double>(std::count(log.begin(), log.end(), '\n'));
      const JsonValue& bad = report["unparsed_lines"];
      // No word count is compared here, as it depends on the form how many words go with the cut
      // line.
      if (c.CutLine) {
        EXPECT_EQ(bad["count"].Number(), 1);
        EXPECT_EQ(bad["first"][0]["line"].Number(), lastLine);
        EXPECT_NE(bad["first"][0]["reason"].Text().find("stops before its line end"), std::string::npos);
      } else if (c.NulLine) {
        EXPECT_EQ(bad["count"].Number(), 1);
        // The NUL bytes start after the log's last LF, so they form the line after it, and the 160
        // words before them are unharmed.
        EXPECT_EQ(bad["first"][0]["line"].Number(), lastLine + 1);
        EXPECT_EQ(report["words"].Number(), 160);
      } else {
        EXPECT_EQ(bad["count"].Number(), 0);
        EXPECT_EQ(report["words"].Number(), 160);
      }
      EXPECT_EQ(report["scan_channels"].Number(), 8);
      EXPECT_EQ(report["breaks"]["count"].Number(), 0);
      // None of these files is empty of data, whatever follows the last line.
      EXPECT_TRUE(report["nothing_recorded"].IsNull());

      const Outcome text = Run({"--check", name});
      if (c.ZeroTail > 0) {
        // For a text log the tail is counted in bytes, where the report on a Raw file counts
        // words. It starts at the file's size less the tail, which for the cut line is inside that
        // line.
        EXPECT_NE(text.Out.find("\nZero tail: " + std::to_string(static_cast<std::size_t>(c.ZeroTail)) +
                                " NUL bytes at the end (what a power cut can leave), from byte " +
                                std::to_string(contents.size() - static_cast<std::size_t>(c.ZeroTail)) +
                                ", not read as data\n"),
                  std::string::npos)
            << text.Out.substr(0, 2000);
      } else {
        EXPECT_EQ(text.Out.find("Zero tail"), std::string::npos);
      }
    }
  }
}

TEST_F(logconvert, CheckListsTheFirstTenPlacesAndCountsAll) {
  std::vector<std::uint32_t> words = Scans(10, 8);
  // Each insertion is to the right of the ones before it, so none moves an earlier one and the
  // invalid words end at 0, 3, 6 and so on up to 72, with two valid words between neighbours.
  for (std::size_t i = 0; i < 25; ++i) words.insert(words.begin() + static_cast<long>(3 * i), kInvalidWord);
  const std::string name = FileName(format::lfRaw);
  WriteFile(name, Bytes(words));
  const Outcome r = Run({"--check", "--json", name});
  ASSERT_EQ(r.ExitCode, 3) << r.Err;
  const JsonValue report = JsonReader::Read(r.Out);
  EXPECT_EQ(report["invalid_words"]["count"].Number(), 25);
  EXPECT_EQ(Numbers(report["invalid_words"]["first"], "word"),
            (std::vector<double>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27}));
  EXPECT_EQ(report["breaks"]["count"].Number(), 0);  // invalid words hold no place in the scan
  // The tenth place listed is word 27, at byte 27 * 4 = 108, and 25 less 10 leaves 15 to be summed
  // up in the last line.
  EXPECT_NE(Run({"--check", name}).Out.find("\n  word 27 (byte 108)\n  ... and 15 more\n"), std::string::npos);
}

TEST_F(logconvert, CheckTakesTheRateFromTheNameWhenItHasOne) {
  const std::vector<std::uint32_t> words = Scans(5, 8);
  // A comma is taken as the decimal point, and a D after the range number does not disturb the
  // rate. The last two names have no rate, which must not make a sound recording unsound.
  const struct {
    std::string Name;
    bool HasRate;
    double Rate;
  } cases[] = {
      {"20240102_030405 2,5 Hz @ 0 Raw.bin", true, 2.5},
      {"20240102_030405 100000 Hz @ 1D Single.csv", true, 100000},
      {"run Raw.bin", false, 0},
      {"capture.dat", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The contents have to suit the name, so only the name with the Single Sample ending gets
    // text; the others, "capture.dat" among them, get Raw words.
    const auto form = c.Name.ends_with("Single.csv") ? format::lfSingleSample : format::lfRaw;
    WriteFile(c.Name, LogOf(form, words));
    const Outcome r = Run({"--check", "--json", c.Name});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const JsonValue report = JsonReader::Read(r.Out);
    const Outcome text = Run({"--check", c.Name});
    if (c.HasRate) {
      EXPECT_EQ(report["rate"].Number(), c.Rate);
      // 5 scans of 8 are 40 words: 16 s at 2.5 words a second and 0.0004 s at 100000.
      EXPECT_DOUBLE_EQ(report["duration"].Number(), 40 / c.Rate);
      EXPECT_NE(text.Out.find("\nDuration:  "), std::string::npos);
    } else {
      EXPECT_TRUE(report["rate"].IsNull());
      EXPECT_TRUE(report["duration"].IsNull());
      EXPECT_NE(text.Out.find("\nRate:      not in its name; no duration\n"), std::string::npos) << text.Out;
      // Without a rate the duration's line is left out altogether, not printed empty.
      EXPECT_EQ(text.Out.find("Duration"), std::string::npos);
    }
  }
}

// The range in the name calibrates every figure: volts are counts times the
// range's full scale over 32768, whatever the form. Samples at -32768 or
// 32767 are clipping, told per channel with their first places, and a
// warning only: the recording stays sound.
TEST_F(logconvert, CheckGivesVoltsClockTimesAndClippingByTheName) {
  // Channel 1 at a limit in scans 1 and 3 (words 4 and 10); 12 scans of 3.
  std::vector<std::uint32_t> words;
  // The expected figures are worked out from these, kept by channel as the words are made.
  std::array<std::vector<int>, 3> values;
  for (unsigned s = 0; s < 12; ++s) {
    for (unsigned c = 0; c < 3; ++c) {
      // Channel 0 climbs from -500 to 600 in steps of 100, channel 1 is 9 but for its two limits,
      // and channel 2 stays at -7. With 3 words a scan, channel 1's limits are words 3 * 1 + 1 = 4
      // and 3 * 3 + 1 = 10.
      const int v = c == 0 ? 100 * static_cast<int>(s) - 500 : c == 1 ? (s == 1 ? -32768 : s == 3 ? 32767 : 9) : -7;
      words.push_back(Valid(c, v));
      values[c].push_back(v);
    }
  }
  // In the order of the range number in the file's name, as are the labels below.
  const double kFullScale[] = {12, 5, 2.5, 1.25, 0.625, 0.3125, 10};
  const char* const kLabel[] = {"\u00B112V", "\u00B15V", "\u00B12.5V", "\u00B11.25V", "\u00B1.625V", "\u00B1.3125V", "\u00B110V"};
  for (unsigned range = 0; range < 7; ++range) {
    for (const std::uint8_t form : {format::lfRaw, format::lfClearAll}) {
      // The start is two seconds before the year's end and the recording lasts 36 / 4 = 9 s, so
      // the end has to carry over into the next day, month and year.
      const std::string name = FileName(form, "20241231_235958 4 Hz @ " + std::to_string(range) + "D");
      SCOPED_TRACE(name);
      WriteFile(name, LogOf(form, words));
      const Outcome json = Run({"--check", "--json", name});
      // Status 0 although two samples are at the limits: clipping is told but does not make the
      // file unsound.
      ASSERT_EQ(json.ExitCode, 0) << json.Err;
      const JsonValue report = JsonReader::Read(json.Out);
      EXPECT_EQ(report["range"].Text(), kLabel[range]);
      EXPECT_EQ(report["full_scale"].Number(), kFullScale[range]);
      EXPECT_EQ(report["start"].Text(), "2024-12-31 23:59:58");
      EXPECT_EQ(report["end"].Text(), "2025-01-01 00:00:07.000000");  // 36 words at 4 words/s
      EXPECT_EQ(report["samples_at_limits"].Number(), 2);
      for (unsigned c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const JsonValue& ch = report["channels"].Array()[c];
        double sum = 0;
        double squares = 0;
        for (const int v : values[c]) {
          sum += v;
          squares += static_cast<double>(v) * v;
        }
        const double n = static_cast<double>(values[c].size());
        // The volts of one count. At 5 V it is 5 / 32768, about 152.588 microvolts, so -32768 is
        // -5 V exactly while 32767 stays one count short of 5 V.
        const double perCount = kFullScale[range] / 32768;
        EXPECT_DOUBLE_EQ(ch["min_volts"].Number(), *std::min_element(values[c].begin(), values[c].end()) * perCount);
        EXPECT_DOUBLE_EQ(ch["max_volts"].Number(), *std::max_element(values[c].begin(), values[c].end()) * perCount);
        EXPECT_DOUBLE_EQ(ch["mean_volts"].Number(), sum / n * perCount);
        EXPECT_DOUBLE_EQ(ch["rms_volts"].Number(), std::sqrt(squares / n) * perCount);
        EXPECT_EQ(ch["at_limits"]["count"].Number(), c == 1 ? 2 : 0);
      }
      EXPECT_EQ(Numbers(report["channels"].Array()[1]["at_limits"]["first"], "word"), (std::vector<double>{4, 10}));

      const Outcome text = Run({"--check", name});
      ASSERT_EQ(text.ExitCode, 0) << text.Err;
      EXPECT_NE(text.Out.find("\nRange:     " + std::string(kLabel[range]) + " (by its name): full scale "),
                std::string::npos) << text.Out;
      EXPECT_NE(text.Out.find("\nStarted:   2024-12-31 23:59:58 local time (by its name)\n"
                              "Ended:     2025-01-01 00:00:07.000000 local time\n"),
                std::string::npos) << text.Out;
      // The advice depends on the range: a wider one is suggested except for range 0, which at 12
      // V has none above it.
      const std::string told = "\n  Channel 1: 2 samples at the limits of " + std::string(kLabel[range]) +
                               " (first at word 4): the signal exceeded the range; " +
                               (range == 0 ? "it is the widest there is\n" : "a wider range would have kept it\n");
      EXPECT_NE(text.Out.find(told), std::string::npos) << text.Out;
      EXPECT_TRUE(text.Out.ends_with("\nSound: yes\n")) << text.Out;
    }
  }
  // At ±5V, the volts table as the text gives it (figures worked out apart).
  WriteFile("20240102_030405 4 Hz @ 1 Raw.bin", Bytes(words));
  const Outcome volts = Run({"--check", "20240102_030405 4 Hz @ 1 Raw.bin"});
  // Fixed figures, so an error that the loop's own formula shared with the program would still
  // show. Channel 0's minimum is -500 * 5 / 32768 = -0.076294, and its mean of 50 counts gives
  // 0.007629.
  EXPECT_NE(volts.Out.find("\nChannel    Min (V)    Max (V)   Mean (V)    RMS (V)\n"
                           "      0  -0.076294   0.091553   0.007629   0.053224\n"
                           "      1  -5.000000   4.999847   0.001132   2.041211\n"
                           "      2  -0.001068  -0.001068  -0.001068   0.001068\n"),
            std::string::npos)
      << volts.Out;
  EXPECT_NE(volts.Out.find("full scale 5 V, one count 152.588 \u00B5V\n"), std::string::npos) << volts.Out;
}

// A name without a range gives counts only, and says so once; without a
// start time, no clock times.
TEST_F(logconvert, CheckWithoutARangeInTheNameGivesCountsOnly) {
  std::vector<std::uint32_t> words = Scans(4, 2);  // channel 0 swings to both limits
  // The first name has no rate, start or range. The second has a rate and a start, with nothing
  // between the @ and the ending, so only its range is unknown.
  for (const char* name : {"capture Raw.bin", "20240102_030405 1000 Hz @ Raw.bin"}) {
    SCOPED_TRACE(name);
    WriteFile(name, Bytes(words));
    const JsonValue report = JsonReader::Read(Run({"--check", "--json", name}).Out);
    EXPECT_TRUE(report["range"].IsNull());
    EXPECT_TRUE(report["full_scale"].IsNull());
    EXPECT_TRUE(report["channels"].Array()[0]["min_volts"].IsNull());
    // Clipping is judged in counts, so it needs no range: channel 0 is at one limit or the other
    // in each of the 4 scans.
    EXPECT_EQ(report["channels"].Array()[0]["at_limits"]["count"].Number(), 4);
    const Outcome text = Run({"--check", name});
    EXPECT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_NE(text.Out.find("\nRange:     not in its name; figures in counts only\n"), std::string::npos) << text.Out;
    EXPECT_EQ(text.Out.find("(V)"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("\n  Channel 0: 4 samples at the limits of the counts, -32768 and 32767 (first at word 0): "),
              std::string::npos) << text.Out;
  }
  // Only this name lacks a start time, so the clock times are checked for it alone.
  const JsonValue noStart = JsonReader::Read(Run({"--check", "--json", "capture Raw.bin"}).Out);
  EXPECT_TRUE(noStart["start"].IsNull());
  EXPECT_TRUE(noStart["end"].IsNull());
  EXPECT_NE(Run({"--check", "capture Raw.bin"}).Out.find("\nStarted:   not in its name\n"), std::string::npos);
}

// Status 1 is for a file that cannot be checked, as it is absent, a directory, or at odds with its
// own name; status 2 is for a command line that makes no sense. Both differ from 3, which is a
// finding about a file that was read.
TEST_F(logconvert, CheckExitStatusesForWhatItCannotCheck) {
  WriteFile("run Raw.bin", Bytes(Scans(2, 8)));
  // Text under a Raw name. Read as words its characters would give a report full of false
  // findings, so the check has to refuse it by its header line.
  WriteFile("text Raw.bin", LogOf(format::lfSingleSample, Scans(2, 8)));
  fs::create_directory(dir_ / "adir");
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Says;
  } cases[] = {
      {{"--check", "missing Raw.bin"}, 1, "\"missing Raw.bin\""},
      {{"--check", "adir"}, 1, "adir"},
      {{"--check", "text Raw.bin"}, 1, "named as a Raw log (its name ends in \" Raw.bin\") but holds the header of a Single Sample log"},
      {{"--check"}, 2, "missing input file"},
      {{"--check", "--json"}, 2, "missing input file"},
      {{"--json", "run Raw.bin"}, 2, "--json goes with --check"},
      {{"--check", "-f", "all", "run Raw.bin"}, 2, "--check writes no file"},
      {{"--check", "-o", "x", "run Raw.bin"}, 2, "--check writes no file"},
      {{"--check", "--force", "run Raw.bin"}, 2, "--check writes no file"},
      {{"--check=yes", "run Raw.bin"}, 2, "takes no value"},
      {{"--check", "run Raw.bin", "text Raw.bin"}, 2, "too many arguments"},
  };
  for (const auto& c : cases) {
    // The arguments in brackets, so that a failure names its case and an argument with spaces is
    // still seen as one.
    std::string line;
    for (const auto& a : c.Args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const Outcome r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    ExpectOneLineError(r);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    // Nothing may reach standard output on a failure: a caller that reads the JSON from there gets
    // no part of a report.
    EXPECT_EQ(r.Out, "");
  }
}

TEST_F(logconvert, CheckJsonCarriesAnyFileNameIntact) {
  // The micro sign takes two bytes in UTF-8 and the two characters after it three each. They share
  // no single-byte Western code page, so the name comes back whole only if it is handled as
  // Unicode from the command line to the report.
  const std::string name = "Messung \u00b5V \u6e2c\u5b9a Raw.bin";
  WriteFile(name, Bytes(Scans(1, 8)));
  const Outcome r = Run({"--check", "--json", name});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(JsonReader::Read(r.Out)["file"].Text(), name);
}

// Escapes strings by the function itself and reads them back, so any valid JSON spelling of a
// control character passes. Bytes that are not UTF-8 become U+FFFD one for one: two for a
// character cut after two bytes or an overlong pair, three for an encoded surrogate. The text
// around them has to survive.
TEST(logconvert_json, StringsAreEscapedIntoValidJson) {
  const struct {
    std::string In;
    std::string ReadBack;
  } cases[] = {
      {"plain Raw.bin", "plain Raw.bin"},
      {"a \"quoted\" back\\slash", "a \"quoted\" back\\slash"},
      {"tab\tnew\nline\x01", "tab\tnew\nline\x01"},
      {"\u00b5V \u03a9 \U0001F600", "\u00b5V \u03a9 \U0001F600"},
      {"bad \xFF byte", "bad \uFFFD byte"},
      {"cut \xE6\xB8", "cut \uFFFD\uFFFD"},
      {"overlong \xC0\xAF", "overlong \uFFFD\uFFFD"},
      {"surrogate \xED\xA0\x80", "surrogate \uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    const std::string json = ::logconvert::JsonString(c.In);
    EXPECT_EQ(JsonReader::Read(json).Text(), c.ReadBack) << json;
  }
}

}  // namespace
}  // namespace logconvert_testing
