// The run record read back beside its log file: a good record's fields,
// and what the reader finds and tells in records cut, damaged, crafted or
// larger than a run writes; never more than its limits in memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordLines.h"
#include "platform/Env.h"
#include "recording/RateEstimate.h"
#include "recording/RunRecord.h"
#include "support/ScratchDirectory.h"

namespace recording_test {
namespace {

namespace fs = std::filesystem;
using recording::ReadRunRecord;
using recording::RecordLimits;
using recording::RunRecord;

// Binary mode keeps line ends and zero bytes as given, which the byte offsets in the expected
// messages depend on. The stream is a temporary: it is closed at the end of the statement, so the
// bytes are in the file before a reader opens it. An earlier file of that name is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The reader is given the log file's name and finds the record beside it by the added
// ".run.jsonl"; no run.bin is written, so reading the record does not need the log itself. The
// paths are relative, so a test makes its ScratchDirectory first. Each call overwrites the record
// of the call before, while the RunRecord already returned keeps what was read.
RunRecord ReadText(const std::string& text, const RecordLimits& limits = {}) {
  WriteFile("run.bin.run.jsonl", text);
  return ReadRunRecord(platform::DefaultEnv(), "run.bin", limits);
}

// Keeps the order in which the problems were told, so comparing the result with a list checks
// their wording, number and order at once.
std::vector<std::string> Texts(const RunRecord& record) {
  std::vector<std::string> texts;
  for (const auto& problem : record.Problems) texts.push_back(problem.Text);
  return texts;
}

// Spells a byte offset or a byte count as the messages do, so that expected texts follow the
// helpers' line lengths instead of fixed numbers.
std::string At(std::size_t byte) { return std::to_string(byte); }

// A record of a clean run: the start, a log line, three progress lines, a
// warning and the end.
const std::string kStart = StartText();
const std::string kBody = LogText(0.01, "Board 1 started").Line() + ProgressText(1, 100000).Line() +
                          NoticeText(rec::kWarning, 1.5, "The disk is not keeping up", rec::kDiskSlow).Line() +
                          ProgressText(2, 200000).Line() + ProgressText(3, 300000).Line();
// The total equals that of the last progress line, so the counts agree up to the end. The text
// closes with its line end, which one case below cuts off to leave a whole last line without it.
const std::string kEnd = EndText(3.1, 300000);
const std::string kGood = kStart + kBody + kEnd;

// One record holds a line of each kind the reader knows, and each is looked for in the member it
// belongs to. The expected values are those the helpers in RecordLines.h write, so a change of a
// default there has to be followed here.
TEST(RunRecord, AGoodRecordGivesEveryFieldTyped) {
  testing_support::ScratchDirectory scratch;
  // The system clock stands an hour ahead: two seconds after the start at 02:04:05 UTC would be
  // 02:04:07, and it shows 03:04:07. The offset of 3600 seconds is a field of its own and is
  // compared as written.
  const std::string clock =
      RecordText(rec::kClock, 2).Text(rec::kSystemUtc, "2024-01-02T03:04:07.000000Z").Number(rec::kOffsetSeconds, 3600);
  const std::string halt = NoticeText(rec::kHalt, 3, "Backed Up 256", rec::kHowHaltBacklog);
  const RunRecord record = ReadText(kStart + kBody + clock + halt + kEnd);
  ASSERT_TRUE(record.Found);
  // The checks that end the test stand before the dereferences and the indexing that rely on them;
  // the plain EXPECT lines let the remaining fields be compared after a mismatch.
  ASSERT_TRUE(record.Usable);
  EXPECT_TRUE(record.Problems.empty()) << testing::PrintToString(Texts(record));
  ASSERT_TRUE(record.Start);
  const recording::RunStart& s = *record.Start;
  EXPECT_EQ(s.At.Utc.Text(), "2024-01-02T02:04:05.123456Z");
  EXPECT_EQ(s.At.Mono, 0);
  EXPECT_EQ(s.RecordVersion, 1);
  EXPECT_EQ(s.Program, "logger");
  EXPECT_EQ(s.Version, "1.2.3");
  EXPECT_EQ(s.LogFile, "run.bin");
  EXPECT_EQ(s.BoardIndex, 1u);
  EXPECT_EQ(s.BoardName, "Board 1 (sim)");
  EXPECT_EQ(s.RangeIndex, 1u);
  // The escape takes exactly four hex digits, so the 5 after it is the first character of "5V" and
  // no part of the code point.
  EXPECT_EQ(s.Range, "\u00B15V");
  EXPECT_EQ(s.FullScaleVolts, 5);
  EXPECT_TRUE(s.Differential);
  EXPECT_EQ(s.ChannelsTyped, 4u);
  EXPECT_EQ(s.ScanChannels, 4u);
  EXPECT_EQ(s.RateTyped, "100000");
  EXPECT_EQ(s.WordRate, 100000);
  EXPECT_EQ(s.FormatCode, 1);
  EXPECT_EQ(s.Format, "Raw");
  EXPECT_EQ(s.BufferBytes, 30720u);
  // Agrees with the fields above: 30720 bytes are 7680 words of 4 bytes, which at 100000 words a
  // second last 0.0768 s.
  EXPECT_EQ(s.BufferSeconds, 0.0768);
  EXPECT_EQ(s.LocalStart.Text(), "2024-01-02T03:04:05.123456+01:00");
  EXPECT_EQ(s.LocalStart.Utc(), s.At.Utc);  // the same clock reading

  ASSERT_EQ(record.Log.size(), 1u);
  EXPECT_EQ(record.Log[0].Text, "Board 1 started");
  EXPECT_EQ(record.Log[0].At.Mono, 0.01);
  ASSERT_EQ(record.Progress.size(), 3u);
  // The middle line is looked at, so neither the first nor the last can be mistaken for it. Its
  // last buffer came at 1.9, a tenth of a second before the line itself at 2: two times that must
  // not be swapped.
  const recording::RunProgress& p = record.Progress[1];
  EXPECT_EQ(p.At.Mono, 2);
  EXPECT_EQ(p.WordsHanded, 200000u);
  EXPECT_EQ(p.WordsWritten, 200000u);
  EXPECT_EQ(p.WordsDurable, 200000u);
  EXPECT_EQ(p.LastBufferMono, 1.9);
  EXPECT_EQ(p.WordsAtLastBuffer, 200000u);
  EXPECT_EQ(p.MaxBacklog, 2u);
  ASSERT_EQ(record.Warnings.size(), 1u);
  EXPECT_EQ(record.Warnings[0].Text, "The disk is not keeping up");
  EXPECT_EQ(record.Warnings[0].Cause, rec::kDiskSlow);
  ASSERT_EQ(record.Halts.size(), 1u);
  // A halt and a warning both carry a text and a cause, but go to separate lists; a cause that
  // belongs to warnings is refused on a halt, as one of the cases below shows.
  EXPECT_EQ(record.Halts[0].Cause, rec::kHowHaltBacklog);
  ASSERT_EQ(record.ClockChanges.size(), 1u);
  EXPECT_EQ(record.ClockChanges[0].SystemUtc.Text(), "2024-01-02T03:04:07.000000Z");
  EXPECT_EQ(record.ClockChanges[0].OffsetSeconds, 3600);
  ASSERT_TRUE(record.End);
  EXPECT_EQ(record.End->How, rec::kHowStop);
  EXPECT_EQ(record.End->WordsReceived, 300000u);
  EXPECT_EQ(record.End->WordsWritten, 300000u);
  EXPECT_EQ(record.End->Buffers, 3u);
  EXPECT_TRUE(record.End->Durable);
  EXPECT_EQ(record.End->LocalEnd.Text(), "2024-01-02T03:04:09.000001+01:00");
  EXPECT_EQ(record.End->UtcEnd.Text(), "2024-01-02T02:04:09.000001Z");
  EXPECT_EQ(record.BytesLeft, 0u);
}

// One record text and what reading it must give. The members are filled by position in Cases(), so
// a new one belongs at the end with a default, as BytesLeft has, or every case has to be changed.
struct Case {
  const char* What;
  std::string Text;
  // Whether the record has a start line that can be used for this log file; without one, nothing
  // of the rest is taken.
  bool Usable;
  // What is taken of it: progress lines, and the end.
  std::size_t Progress;
  // Whether an end line was taken. It is false both where the run wrote none and where the reading
  // stopped before it.
  bool Ended;
  std::vector<std::string> Problems;
  // Bytes from the place where reading stopped to the end of the file. A line set aside or passed
  // over counts as read and leaves this at 0; a record that is not usable leaves its whole size.
  std::uint64_t BytesLeft = 0;
};

// The findings differ in how far they reach. Broken text (no JSON, no UTF-8, a cut line) stops the
// reading at that line, and the good end line after it is lost too. A well-formed line with a
// wrong field is set aside alone and the end is still taken. A start line that cannot be used sets
// the whole record aside. Counts that go back are told, but their line is kept. Findings that
// repeat are told once, with the number of further ones.
std::vector<Case> Cases() {
  const std::string head = kStart + kBody;
  // Thirty bytes of a line, without its line end and ending inside a string, so the message names
  // the missing quote and 30 bytes left.
  const std::string cutLine = ProgressText(4, 400000).Line().substr(0, 30);
  // Built from a count, since a string made from a literal would end at its first zero byte.
  const std::string zeros(300, '\0');
  // A good line in itself; put after the end line it is read but not used, so the case still
  // expects three progress lines and no bytes left.
  const std::string progressAt4 = ProgressText(4, 400000);
  return {
      {"a good record", kGood, true, 3, true, {}},
      {"no end: a run that did not end cleanly", head, true, 3, false, {}},
      {"a last line without its line end, whole", head + kEnd.substr(0, kEnd.size() - 1), true, 3, true, {}},
      {"a cut line",
       head + cutLine,
       true, 3, false,
       {"The run record is cut at byte " + At(head.size()) +
        ", in line 7 (a string without its closing quote): the 30 bytes from byte " + At(head.size()) +
        " on were not read."},
       30},
      {"a zero tail",
       head + zeros,
       true, 3, false,
       {"The run record ends in 300 zero bytes from byte " + At(head.size()) +
        ", as a power cut can leave it: they were not read."},
       300},
      {"a line that is not JSON, and lines after it",
       head + "hello\n" + kEnd,
       true, 3, false,
       {"The run record is cut at byte " + At(head.size()) + ", in line 7 (not a JSON object): the " +
        At(6 + kEnd.size()) + " bytes from byte " + At(head.size()) + " on were not read."},
       6 + kEnd.size()},
      {"bytes that are not UTF-8",
       head + LogText(4, "caf\xC3").Line() + kEnd,
       true, 3, false,
       {"The run record is cut at byte " + At(head.size()) + ", in line 7 (bytes that are not UTF-8): the " +
        At(LogText(4, "caf\xC3").Line().size() + kEnd.size()) + " bytes from byte " + At(head.size()) +
        " on were not read."},
       LogText(4, "caf\xC3").Line().size() + kEnd.size()},
      {"a field of the wrong type",
       head + ProgressText(4, 400000).Set(rec::kWordsWritten, "\"400000\"").Line() + kEnd,
       true, 3, true,
       {"Line 7 of the run record (progress): \"words_written\" is not a whole number: the line is set aside."}},
      {"a field missing, told once for three lines",
       head + ProgressText(4, 400000).Drop(rec::kMaxBacklog).Line() +
           ProgressText(5, 500000).Drop(rec::kMaxBacklog).Line() +
           ProgressText(6, 600000).Drop(rec::kMaxBacklog).Line() + kEnd,
       true, 3, true,
       {"Line 7 of the run record (progress): \"max_backlog\" is missing: the line is set aside (and 2 more like "
        "it)."}},
      {"a start field out of range",
       StartText().Number(rec::kScanChannels, 9).Line() + kBody + kEnd,
       false, 0, false,
       {"Line 1 of the run record (start): \"scan_channels\" is 9, outside 1 to 8: the line is set aside.",
        "The run record has no start line it can use: it is set aside."},
       kStart.size() + kBody.size() + kEnd.size()},
      {"a buffer that is no whole number of words",
       StartText().Number(rec::kBufferBytes, 30722).Line() + kBody + kEnd,
       false, 0, false,
       {"Line 1 of the run record (start): \"buffer_bytes\" is 30722, not a multiple of 4: the line is set aside.",
        "The run record has no start line it can use: it is set aside."},
       kStart.size() + kBody.size() + kEnd.size()},
      {"a time that is not one",
       head + LogText(4, "x").Text(rec::kUtc, "2024-02-30T00:00:00.000000Z").Line(),
       true, 3, false,
       {"Line 7 of the run record (log): \"utc\" is not a time in UTC such as \"2024-01-02T02:04:05.123456Z\": the "
        "line is set aside."}},
      {"a cause this reader does not know",
       head + NoticeText(rec::kHalt, 4, "Full", rec::kDiskSlow).Line(),
       true, 3, false,
       {"Line 7 of the run record (halt): \"cause\" is none of those this reader knows: the line is set aside."}},
      {"an event this reader does not know",
       head + RecordText("pause", 4).Line(),
       true, 3, false,
       {"Line 7 of the run record: \"event\" is none of those this reader knows: the line is set aside."}},
      {"another file's record",
       StartText("other.bin").Line() + kBody + kEnd,
       false, 0, false,
       {"The run record names \"other.bin\", not this file: it is set aside."},
       StartText("other.bin").Line().size() + kBody.size() + kEnd.size()},
      {"a megabyte line",
       head + LogText(4, std::string(1 << 20, 'x')).Line() + kEnd,
       true, 3, true,
       {"Line 7 of the run record is longer than any the logger writes (over 65536 bytes): it was passed over."}},
      {"a long line without its end",
       head + std::string(70000, 'x'),
       true, 3, false,
       {"The run record is cut at byte " + At(head.size()) +
        ", in line 7 (a line longer than any the logger writes, without its end): the 70000 bytes from byte " +
        At(head.size()) + " on were not read."},
       70000},
      {"a long first line",
       std::string(70000, 'x') + "\n" + kBody,
       false, 0, false,
       {"Line 1 of the run record is longer than any the logger writes (over 65536 bytes): it was passed over.",
        "The run record has no start line it can use: it is set aside."},
       70001 + kBody.size()},
      {"an empty record", "", false, 0, false, {"The run record is empty: it is set aside."}},
      {"no start: a log line first",
       kBody + kEnd,
       false, 0, false,
       {"The run record does not begin with its start line: it is set aside."},
       kBody.size() + kEnd.size()},
      {"a start that is not the first line",
       LogText(0, "Go").Line() + kStart + kBody,
       false, 0, false,
       {"The run record does not begin with its start line: it is set aside."},
       LogText(0, "Go").Line().size() + kStart.size() + kBody.size()},
      {"version 2",
       StartText().Number(rec::kRecordVersion, 2).Drop(rec::kBoardName).Line() + kBody,
       false, 0, false,
       {"The run record is of version 2, which this reader does not read: it is set aside."},
       StartText().Number(rec::kRecordVersion, 2).Drop(rec::kBoardName).Line().size() + kBody.size()},
      {"a second start",
       head + kStart + kBody,
       true, 3, false,
       {"Line 7 of the run record is a second start line: the " + At(kStart.size() + kBody.size()) +
        " bytes from byte " + At(head.size()) + " on, another run's, were not read."},
       kStart.size() + kBody.size()},
      {"lines after the end",
       kGood + progressAt4 + LogText(5, "late").Line(),
       true, 3, true,
       {"The run record goes on after its end (line 7): 2 more lines were not used."}},
      {"counts that go back",
       head + ProgressText(4, 250000).Line() + kEnd,
       true, 4, true,
       {"Line 7 of the run record (progress): counts went back since the line before: \"words_handed\" from "
        "300000 to 250000, \"words_written\" from 300000 to 250000, \"words_durable\" from 300000 to 250000, "
        "\"words_at_last_buffer\" from 300000 to 250000."}},
      {"a last buffer that goes back, twice",
       head + ProgressText(4, 400000).Set(rec::kLastBufferMono, "null").Line() +
           ProgressText(5, 500000).Line() + ProgressText(6, 600000).Number(rec::kLastBufferMono, 4).Line(),
       true, 6, false,
       {"Line 7 of the run record (progress): counts went back since the line before: \"last_buffer_mono\" from "
        "2.9 to null (and 1 more like it)."}},
  };
}

// The cases run one after another on the same file name, each replacing the record before it.
// Problems are compared as whole lists, so a finding told twice or one too many fails as much as a
// missing one.
TEST(RunRecord, RecordsAsTheyAreFoundAreReadAndTheirFindingsTold) {
  testing_support::ScratchDirectory scratch;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.What);
    const RunRecord record = ReadText(c.Text);
    EXPECT_TRUE(record.Found);
    EXPECT_EQ(record.Usable, c.Usable);
    EXPECT_EQ(record.Progress.size(), c.Progress);
    EXPECT_EQ(record.End.has_value(), c.Ended);
    EXPECT_EQ(Texts(record), c.Problems);
    EXPECT_EQ(record.BytesLeft, c.BytesLeft);
    // Each byte is either read or left, whatever was found: this ties the two counts to the real
    // size in every case, also where BytesLeft alone would look right.
    EXPECT_EQ(record.BytesRead + record.BytesLeft, c.Text.size());
    // A record set aside gives nothing else; one in use, its start.
    EXPECT_EQ(record.Start.has_value(), c.Usable);
    // A record set aside may hold good lines after its bad start; none of them may show, as they
    // could belong to another run or to a version with other meanings.
    if (!c.Usable) {
      EXPECT_TRUE(record.Log.empty() && record.Progress.empty() && record.Warnings.empty() && !record.End);
    }
  }
}

// Two separate bounds, one on the number of progress lines for the time the run had lasted, one on
// the bytes read. Passing either keeps what was read before it, and the record stays usable.
TEST(RunRecord, MoreThanARunWritesIsNotRead) {
  testing_support::ScratchDirectory scratch;
  {
    SCOPED_TRACE("more progress lines than seconds allow: 100, and two a second");
    std::string text = kStart;
    // All lines stand at second 1, where 100 + 2 * 1 = 102 are allowed: the 103rd is the first too
    // many.
    for (int i = 0; i < 103; ++i) text += ProgressText(1, 1000);
    // The lines are made with the same arguments and so have the same length; the start line and
    // 102 of them are the part that is read.
    const std::size_t kept = kStart.size() + 102 * ProgressText(1, 1000).Line().size();
    const RunRecord record = ReadText(text);
    EXPECT_TRUE(record.Usable);
    EXPECT_EQ(record.Progress.size(), 102u);
    EXPECT_EQ(Texts(record), std::vector<std::string>{"The run record holds more progress lines than its run could "
                                                      "have written (103 by 1 s after Go): the " +
                                                      At(text.size() - kept) + " bytes from byte " + At(kept) +
                                                      " on were not read."});
    // The line that passes the bound counts among the bytes left, not those read.
    EXPECT_EQ(record.BytesRead, kept);
  }
  {
    SCOPED_TRACE("more bytes than the limit");
    // The byte limit falls ten bytes into the second line. That piece of a line is not used: the
    // bytes left are counted from the line's beginning at kStart.size(), not from the limit.
    const RecordLimits limits{1024, kStart.size() + 10};
    const RunRecord record = ReadText(kGood, limits);
    EXPECT_TRUE(record.Usable);
    // The progress lines lie beyond the limit, while the start line before it was whole; so the
    // record is usable and still empty of progress.
    EXPECT_TRUE(record.Progress.empty());
    EXPECT_EQ(Texts(record), std::vector<std::string>{"The run record is larger than a run writes (" + At(kGood.size()) +
                                                      " bytes, of which " + At(kStart.size() + 10) +
                                                      " bytes at most are read): the " +
                                                      At(kGood.size() - kStart.size()) + " bytes from byte " +
                                                      At(kStart.size()) + " on were not read."});
    EXPECT_EQ(record.BytesRead + record.BytesLeft, kGood.size());
  }
}

// A run longer than the progress lines kept: every other one is let go
// each time the limit is passed, so that those kept stay spread evenly from
// the first to the last, and the rate measured over them is the run's.
TEST(RunRecord, ProgressPastItsLimitIsThinnedEvenly) {
  // First the exact lines kept for small numbers of them, then a long run whose measured rate must
  // survive the thinning.
  testing_support::ScratchDirectory scratch;
  const struct {
    std::size_t Lines;
    std::vector<double> Seconds;  // of the lines kept, at most 8
  } cases[] = {
      {8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {9, {1, 3, 5, 7, 9}},
      {10, {1, 3, 5, 7, 9, 10}},
      {11, {1, 3, 5, 7, 9, 11}},
      {17, {1, 5, 9, 13, 17}},
      {18, {1, 5, 9, 13, 17, 18}},
      {100, {1, 17, 33, 49, 65, 81, 97, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Lines) + " progress lines");
    std::string text = kStart;
    for (std::size_t s = 1; s <= c.Lines; ++s) text += ProgressText(static_cast<double>(s), 30000 * s);
    RecordLimits limits;
    limits.ProgressLines = 8;
    // The end comes half a second after the last progress line with the same count of words, so it
    // gives no finding of its own. Thinning is not told as a problem either.
    const RunRecord record =
        ReadText(text + EndText(static_cast<double>(c.Lines) + 0.5, 30000 * c.Lines).Line(), limits);
    EXPECT_TRUE(record.Problems.empty()) << testing::PrintToString(Texts(record));
    // Lines read are counted apart from those kept, so the number stays true after thinning.
    EXPECT_EQ(record.ProgressRead, c.Lines);
    std::vector<double> seconds;
    for (const auto& p : record.Progress) seconds.push_back(p.At.Mono);
    EXPECT_EQ(seconds, c.Seconds);
  }
  // A week of a board 200 ppm fast, a line a minute with a jitter of a few
  // milliseconds, measures the same thinned to 64 lines as whole.
  std::string week = kStart;
  // One line for each minute, 7 * 24 * 60 = 10080 in all, far below the number that the seconds
  // passed would allow.
  for (int s = 60; s <= 7 * 24 * 3600; s += 60) {
    // A fixed sequence rather than a random one, so each run of the test sees the same times. It
    // lies from 0 to just under 5 ms: for the first minute 7919 % 1000 = 919, which gives 4.595
    // ms.
    const double jitter = static_cast<double>((s / 60 * 7919) % 1000) * 5e-6;
    // 100020 words a second are 200 ppm above 100000. Only the time of the last buffer is moved by
    // the jitter; the time of the line and the counts stay exact.
    week += ProgressText(s, 100020ull * static_cast<unsigned>(s)).Number(rec::kLastBufferMono, s - 0.1 + jitter).Line();
  }
  // The default limits keep the whole week, which gives the measure to compare with.
  const RunRecord whole = ReadText(week);
  RecordLimits few;
  few.ProgressLines = 64;
  const RunRecord thinned = ReadText(week, few);
  EXPECT_EQ(whole.Progress.size(), 7u * 24 * 60);
  ASSERT_LE(thinned.Progress.size(), 64u);
  // The first and last lines must survive: they set the span the rate is measured over, and a
  // shorter span would make it less certain.
  EXPECT_EQ(thinned.Progress.front().At.Mono, whole.Progress.front().At.Mono);
  EXPECT_EQ(thinned.Progress.back().At.Mono, whole.Progress.back().At.Mono);
  const auto all = recording::MeasureRate(whole.Progress, 100000);
  const auto some = recording::MeasureRate(thinned.Progress, 100000);
  // MeasureRate may give no result, so both are checked before they are dereferenced.
  ASSERT_TRUE(all && some);
  // Each measure is held to its own uncertainty, three times over, so the thinned one may be less
  // exact than the whole but has to say so.
  EXPECT_NEAR(all->Ppm, 200, 3 * all->PpmUncertainty);
  EXPECT_NEAR(some->Ppm, 200, 3 * some->PpmUncertainty);
}

// However many lines a record holds that is larger than its run could
// write, the reading stops at that line, as many lines as read counted,
// whether kept or not.
TEST(RunRecord, MoreProgressThanARunWritesIsToldAlsoWhenThinned) {
  testing_support::ScratchDirectory scratch;
  std::string text = kStart;
  // The same 103 lines at second 1 as above, now with room for 10.
  for (int i = 0; i < 103; ++i) text += ProgressText(1, 1000);
  RecordLimits limits;
  limits.ProgressLines = 10;
  const RunRecord record = ReadText(text, limits);
  // The bound is on lines read. Counted by those kept, at most 10 here, it would never be reached,
  // and a record of any length would be read on.
  EXPECT_EQ(record.ProgressRead, 102u);
  EXPECT_LE(record.Progress.size(), 10u);
  ASSERT_EQ(record.Problems.size(), 1u);
  // Only the beginning is compared; the byte counts after it are checked in the test without
  // thinning.
  EXPECT_TRUE(record.Problems[0].Text.starts_with("The run record holds more progress lines than its run could "
                                                  "have written (103 by 1 s after Go): "))
      << record.Problems[0].Text;
}

// Log lines and notices share one allowance for their texts. Two texts of 100 bytes fit in 250, a
// third would make 300: three log lines and the halt lose theirs, the 4 told in one message. The
// lines are not broken, so reading goes on to the end line.
TEST(RunRecord, RunLogTextPastItsLimitIsToldAndNotKept) {
  testing_support::ScratchDirectory scratch;
  std::string text = kStart;
  for (int i = 0; i < 5; ++i) text += LogText(0.1 * i, std::string(100, 'a' + static_cast<char>(i))).Line();
  text += NoticeText(rec::kHalt, 1, std::string(100, 'h'), rec::kHowHaltBacklog).Line();
  RecordLimits limits;
  limits.TextBytes = 250;
  const RunRecord record = ReadText(text + kEnd, limits);
  EXPECT_EQ(record.Log.size(), 2u);
  // The halt goes without its entry as well, not just its text: an empty list does not prove that
  // the run had no halt.
  EXPECT_TRUE(record.Halts.empty());
  EXPECT_TRUE(record.End);
  EXPECT_EQ(Texts(record), std::vector<std::string>{"The run record holds more run-log text than a run says (over 250 "
                                                    "bytes): the texts of 4 lines were not kept."});
}

TEST(RunRecord, ARecordOfManyPiecesIsReadWhole) {
  testing_support::ScratchDirectory scratch;
  // Some 200 kB: lines across the reader's pieces of 64 KiB.
  std::string text = kStart;
  // One line a second stays within the bound on progress lines, so nothing but the size is tried
  // here.
  for (int i = 1; i <= 1000; ++i) text += ProgressText(i, 1000u * static_cast<unsigned>(i));
  const RunRecord record = ReadText(text + EndText(1001, 1000000).Line());
  EXPECT_TRUE(record.Problems.empty()) << testing::PrintToString(Texts(record));
  ASSERT_EQ(record.Progress.size(), 1000u);
  // Line i stands at second i + 1 with 1000 words for each second; a line lost or doubled where
  // two pieces meet would shift the values after it.
  for (std::size_t i = 0; i < record.Progress.size(); ++i) EXPECT_EQ(record.Progress[i].WordsWritten, 1000 * (i + 1));
  EXPECT_TRUE(record.End);
  // Where a line begins is counted across the pieces.
  const RunRecord cut = ReadText(text + "{\n");
  EXPECT_EQ(Texts(cut), std::vector<std::string>{"The run record is cut at byte " + At(text.size()) +
                                                 ", in line 1002 (a member without a quoted name): the 2 bytes from "
                                                 "byte " + At(text.size()) + " on were not read."});
}

// The start line names "run.bin" alone while the reader is given a path with a folder. Comparing
// the two whole would set the record aside as another file's.
TEST(RunRecord, TheLogFileIsNamedWithoutItsFolder) {
  testing_support::ScratchDirectory scratch;
  fs::create_directory("sub");
  WriteFile("sub/run.bin.run.jsonl", kGood);
  const RunRecord record = ReadRunRecord(platform::DefaultEnv(), (fs::path("sub") / "run.bin").string());
  EXPECT_TRUE(record.Usable);
  EXPECT_TRUE(record.Problems.empty()) << testing::PrintToString(Texts(record));
}

// A log without a record beside it is an ordinary case: Found tells it apart from a record that is
// there and cannot be used, and no problem is told.
TEST(RunRecord, NoRecordIsFoundWithoutAProblem) {
  testing_support::ScratchDirectory scratch;
  WriteFile("run.bin", "");
  const RunRecord record = ReadRunRecord(platform::DefaultEnv(), "run.bin");
  EXPECT_FALSE(record.Found);
  EXPECT_FALSE(record.Usable);
  EXPECT_TRUE(record.Problems.empty());
}

TEST(RunRecord, ARecordThatCannotBeOpenedIsTold) {
  testing_support::ScratchDirectory scratch;
  // A folder in the record's place has the right name but cannot be read as a file. Unlike a file
  // with its permissions taken away, it fails for a privileged user too.
  fs::create_directory("run.bin.run.jsonl");
  const RunRecord record = ReadRunRecord(platform::DefaultEnv(), "run.bin");
  // Found means that something of that name is there, not that it was read.
  EXPECT_TRUE(record.Found);
  EXPECT_FALSE(record.Usable);
  ASSERT_EQ(record.Problems.size(), 1u);
  EXPECT_EQ(record.Problems[0].What, recording::RecordProblem::Kind::Unreadable);
  // rfind with position 0 matches at the beginning only, so this tests the prefix; the reason that
  // follows is not compared and is printed if the check fails.
  EXPECT_EQ(record.Problems[0].Text.rfind("The run record cannot be read: ", 0), 0u) << record.Problems[0].Text;
}

}  // namespace
}  // namespace recording_test
