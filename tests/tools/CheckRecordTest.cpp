// logconvert --check with the run record beside the file: the record's
// settings, start, end and measured rate told, the file's words compared
// with those the run wrote, and the scan's length taken from the record;
// without a record, or with one set aside, the file checked by its name as
// before, and said so once.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "LogconvertFixture.h"
#include "recording/RecordLines.h"
#include "format/LogFormat.h"

namespace logconvert_testing {
namespace {

namespace rec = format::record;
using recording_test::EndText;
using recording_test::ProgressText;
using recording_test::StartText;

// These sizes make a run of 12 buffers of 7680 words: 92160 words, or 12 s at kRate. A buffer
// holds 960 whole scans of 8 channels, so a buffer written twice leaves the channel sequence
// unbroken. The expected reports below spell the results out as text (92160, 84480, 30720 bytes,
// 12.3 s), so a change here means changing them too.
constexpr std::size_t kBufferWords = 7680;  // buffers of 30720 bytes
constexpr std::size_t kBuffers = 12;
constexpr std::size_t kWords = kBufferWords * kBuffers;
constexpr double kRate = 7680;  // a buffer a second

// The name carries the start, rate and range that --check falls back on without a usable record.
// The same name has to go into RunRecordOf, because a record naming another file is set aside.
std::string NameOf(std::uint8_t form) {
  return "20240102_030405 7680 Hz @ 1" + std::string(format::ExtensionText(form));
}

// Scans of `channels` channels, clear of the counts' limits.
std::vector<std::uint32_t> ScanWords(std::size_t words, unsigned channels) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < words; ++i) {
    const auto channel = static_cast<std::uint32_t>(i % channels);
    // The channel stands from bit 20 up, bit 16 is set, and the low bits hold counts from 0 to
    // 1999. Word 9 of 8 channels is channel 1 with 63 counts: 0x0011003F.
    out.push_back(0x00010000u | (channel << 20) | static_cast<std::uint32_t>((i * 7) % 2000));
  }
  return out;
}

std::vector<std::uint8_t> RawBytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t word : words) {
    // Low byte first, whatever the host's byte order: 0x0011003F becomes 3F 00 11 00.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return bytes;
}

// The record of a run of kBuffers buffers of 8-channel scans, ending with
// `end`: its progress a line a second, the words on the disk a buffer
// behind, the board's clock 200 ppm fast and each buffer handed over a
// tenth of a millisecond early or late by turns.
std::string RunRecordOf(const std::string& logFile, std::uint8_t form, unsigned scan, bool end,
                        std::size_t progress = kBuffers) {
  // The scan length is a parameter apart from the 8 channels typed, so that a case can record a
  // length the words do not have.
  std::string text = StartText(logFile)
                         .Number(rec::kChannelsTyped, 8)
                         .Number(rec::kScanChannels, scan)
                         .Set(rec::kDifferential, "false")
                         .Text(rec::kRateTyped, "7680")
                         .Number(rec::kWordRate, kRate)
                         .Number(rec::kFormatCode, form)
                         .Text(rec::kFormat, format::FormName(form))
                         .Number(rec::kBufferSeconds, 1);
  // The last `progress` lines of the run are kept: 9 gives k = 4 to 12, which is 8 s and one line
  // short of the 10 that measuring the rate takes. It must not exceed kBuffers: at 13, k would
  // start at 0 and the durable words below would wrap around.
  for (std::size_t k = kBuffers - progress + 1; k <= kBuffers; ++k) {
    const std::uint64_t words = kBufferWords * k;
    // The turns of 0.1 ms begin late and end early, which tilts a fitted line a little. Least
    // squares through the 12 points gives a slope 4.2 ppm faster than the clock's 200, hence the
    // 204.2 ppm expected below, with a standard error of 9.1 ppm.
    const double arrived = static_cast<double>(words) / (kRate * (1 + 200e-6)) + (k % 2 == 1 ? 1e-4 : -1e-4);
    // The last line, at 12.3 s, tells 92160 words handed over and 84480 on the disk. Without an
    // end line, that 84480 is the count the file is held against.
    text += ProgressText(static_cast<double>(k) + 0.3, words)
                .Set(rec::kWordsDurable, std::to_string(words - kBufferWords))
                .Number(rec::kLastBufferMono, arrived);
  }
  // Left out, the record stops after its progress lines, which --check reports as a run that did
  // not end cleanly. The words written by the run are then unknown.
  if (end) text += EndText(12.5, kWords).Number(rec::kBuffers, kBuffers);
  return text;
}

// What the JSON report should say under "record". The defaults fit a usable record with an end
// line and enough progress to measure, so a case names just what differs.
struct Facts {
  bool Found = true;
  bool Usable = true;
  bool Ended = true;
  // Words in the file less the words the end line gives. Empty means the report holds null because
  // there is no such count, which is not the same as 0, a file that matches.
  std::optional<double> Difference = std::nullopt;
  // The same against the durable words of the last progress line, expected where a usable record
  // has no end line: 92160 - 84480 = 7680 for the whole file.
  std::optional<double> DurableDifference = std::nullopt;
  // Where the missing or added words can lie, as the report's own word for it; nullptr expects
  // null.
  const char* Placed = nullptr;
  bool Measured = true;
};

// Each case writes a log and perhaps a record, then runs --check twice, once for text and once for
// JSON. Both runs must give the same exit code and agree with the one row of expectations.
TEST_F(logconvert, CheckComparesTheFileWithItsRunRecord) {
  const std::vector<std::uint32_t> whole = ScanWords(kWords, 8);
  // Works on a copy, so the cases do not affect each other. The place decides what --check can
  // tell: 4000 words from word 40000 are 500 whole scans and leave no break, while word 1000 alone
  // makes channel 1 follow channel 7.
  const auto without = [&](std::size_t at, std::size_t count) {
    std::vector<std::uint32_t> words = whole;
    words.erase(words.begin() + static_cast<long>(at), words.begin() + static_cast<long>(at + count));
    return words;
  };
  std::vector<std::uint32_t> bufferTwice = whole;
  // The copied range comes from `whole`, not from the vector being grown, whose iterators the
  // insertion may invalidate.
  bufferTwice.insert(bufferTwice.end(), whole.end() - kBufferWords, whole.end());
  const std::string zeros(300, '\0');
  // Kept as a string because its size is also the byte at which the case with zeros expects the
  // unread part to begin.
  const std::string noEnd = RunRecordOf(NameOf(format::lfRaw), format::lfRaw, 8, false);
  const std::string kept = "  Ended:     not cleanly: the record has no end line (a power cut, a crash or a kill)";
  // Each case completes this line with its own count of words in the file. The file cut to 60003
  // words falls 24477 short of the 84480; the whole one passes, although the words written are not
  // known.
  const std::string durableKept =
      "  Words:     at least 84480 on the disk by the last progress line (12.3 s after Go), ";
  const struct {
    const char* What;
    std::uint8_t Form;
    std::vector<std::uint32_t> Words;
    std::optional<std::string> Record;  // none: no record beside the file
    // 3 goes with a report of "Sound: no", 0 with a sound file. A record missing or set aside does
    // not make the file unsound, and neither does a missing end line while the durable words are
    // there.
    int ExitCode;
    // The good record expects two different ends. The file's is its start plus 12 s of words,
    // 03:04:17.123456; the indented one is the time written in the end line, 03:04:09.000001.
    std::vector<std::string> Lines;  // each a whole line of the text report
    Facts Json;
  } cases[] = {
      {"no record", format::lfRaw, whole, std::nullopt, 0,
       {"Run record: none found beside the file; settings are taken from its name.",
        "Rate:      7680 words/s (by its name)", "Started:   2024-01-02 03:04:05 local time (by its name)"},
       {.Found = false, .Usable = false, .Ended = false}},
      {"a good record", format::lfRaw, whole, RunRecordOf(NameOf(format::lfRaw), format::lfRaw, 8, true), 0,
       {"Scans:     11520 of 8 channels (0 to 7, by its run record)",
        "Rate:      7680 words/s (by its run record)",
        "Range:     \u00B15V (by its run record): full scale 5 V, one count 152.588 \u00B5V",
        "Started:   2024-01-02 03:04:05.123456 local time (by its run record)",
        "Ended:     2024-01-02 03:04:17.123456 local time",
        "Run record: beside the file, by logger 1.2.3",
        "  Board:     number 1, Board 1 (sim)",
        "  Range:     \u00B15V (position 1), full scale 5 V",
        "  Inputs:    single-ended, 8 channels typed, 8 scanned",
        "  Rate:      7680 words/s, typed as \"7680\"",
        "  Format:    Raw (code 1), buffers of 30720 bytes (1 s each)",
        "  Started:   2024-01-02T03:04:05.123456+01:00 local, 2024-01-02T02:04:05.123456Z UTC",
        "  Ended:     2024-01-02T03:04:09.000001+01:00 local, 2024-01-02T02:04:09.000001Z UTC, stop (Stop was "
        "pressed); all it wrote is on the disk",
        "  Words:     92160 written by the run, 92160 in the file",
        "  Measured:  7681.57 words/s, +204.2 \u00B1 9.1 ppm against 7680 (12 points over 11.0 s)",
        "Sound: yes"},
       {.Difference = 0}},
      {"a good record, of a run too short to measure", format::lfRaw, whole,
       RunRecordOf(NameOf(format::lfRaw), format::lfRaw, 8, true, 9), 0,
       {"  Measured:  none: the run is too short to measure the board's rate (that takes 10 progress lines of new "
        "buffers over 10 s)"},
       {.Difference = 0, .Measured = false}},
      {"500 whole scans deleted", format::lfRaw, without(40000, 4000),
       RunRecordOf(NameOf(format::lfRaw), format::lfRaw, 8, true), 3,
       {"Breaks in the channel sequence: 0",
        "Words against the run record: 4000 fewer than the run wrote (88160 in the file, 92160 written): whole "
        "scans, missing at the start, at the end or between two scans; the channel sequence is unbroken, so it "
        "cannot show where",
        "Sound: no"},
       {.Difference = -4000, .Placed = "whole_scans"}},
      {"a buffer twice", format::lfRaw, bufferTwice, RunRecordOf(NameOf(format::lfRaw), format::lfRaw, 8, true), 3,
       {"Words against the run record: 7680 more than the run wrote (99840 in the file, 92160 written): whole scans, "
        "added at the start, at the end or between two scans; the channel sequence is unbroken, so it cannot show "
        "where"},
       {.Difference = 7680, .Placed = "whole_scans"}},
      {"a word lost", format::lfRaw, without(1000, 1), RunRecordOf(NameOf(format::lfRaw), format::lfRaw, 8, true), 3,
       {"Words against the run record: 1 fewer than the run wrote (92159 in the file, 92160 written): missing where "
        "the channel sequence breaks (the first at word 1000), or at the start or the end"},
       {.Difference = -1, .Placed = "breaks"}},
      {"no end, the durable words there", format::lfRaw, whole, noEnd, 0,
       {kept, durableKept + "92160 in the file", "Sound: yes"},
       {.Ended = false, .DurableDifference = 7680}},
      {"no end, fewer than the durable words", format::lfRaw, without(60003, kWords - 60003), noEnd, 3,
       {kept, durableKept + "60003 in the file",
        "Words against the run record: 24477 fewer than were on the disk by its last progress line (60003 in the "
        "file, at least 84480): missing at the start or the end, and perhaps whole scans between two scans; the "
        "channel sequence is unbroken"},
       {.Ended = false, .DurableDifference = -24477, .Placed = "start_or_end"}},
      {"scans of 8 where the record says 4", format::lfRaw, whole,
       RunRecordOf(NameOf(format::lfRaw), format::lfRaw, 4, true), 3,
       {"Scans:     11520 of 4 channels (0 to 3, by its run record), where the words scan 8",
        "Breaks in the channel sequence: 46080", "  word 4 (byte 16): channel 4 after channel 3, 0 expected"},
       {.Difference = 0}},
      {"a record of another file, set aside", format::lfRaw, whole,
       RunRecordOf("other Raw.bin", format::lfRaw, 8, true), 0,
       {"Run record: found beside the file and set aside; settings are taken from its name.",
        "  The run record names \"other Raw.bin\", not this file: it is set aside.",
        "Rate:      7680 words/s (by its name)"},
       {.Usable = false, .Ended = false}},
      {"a record a power cut left zeros at the end of", format::lfRaw, whole, noEnd + zeros, 0,
       {kept, "  The run record ends in 300 zero bytes from byte " + std::to_string(noEnd.size()) +
                  ", as a power cut can leave it: they were not read."},
       {.Ended = false, .DurableDifference = 7680}},
      {"All Channels, a good record", format::lfAllChannels, whole,
       RunRecordOf(NameOf(format::lfAllChannels), format::lfAllChannels, 8, true), 0,
       {"  Words:     92160 written by the run, 92160 in the file", "Sound: yes"},
       {.Difference = 0}},
      {"All Channels, a buffer twice", format::lfAllChannels, bufferTwice,
       RunRecordOf(NameOf(format::lfAllChannels), format::lfAllChannels, 8, true), 3,
       {"Words against the run record: 7680 more than the run wrote (99840 in the file, 92160 written): whole scans, "
        "added at the start, at the end or between two scans; the channel sequence is unbroken, so it cannot show "
        "where"},
       {.Difference = 7680, .Placed = "whole_scans"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string name = NameOf(c.Form);
    if (c.Form == format::lfRaw) {
      WriteFile(name, RawBytes(c.Words));
    } else {
      // The All Channels log is laid out in buffers of 30720 bytes, the size the record gives. Its
      // expected word counts are still those of the raw words it was made from.
      WriteFile(name, LiveLog(c.Form, RawBytes(c.Words), 4 * kBufferWords));
    }
    std::error_code ignored;
    // Cases of one form share a file name, so a record left by an earlier case would be found by
    // one that should have none. Having nothing to remove is no failure.
    fs::remove(PathOf(name + ".run.jsonl"), ignored);
    if (c.Record) WriteFile(name + ".run.jsonl", *c.Record);

    const Outcome text = Run({"--check", name});
    EXPECT_EQ(text.ExitCode, c.ExitCode) << text.Out << text.Err;
    EXPECT_EQ(text.Err, "");
    for (const std::string& line : c.Lines) {
      // The line breaks on both sides make this match whole lines, so a line with text added at
      // either end fails. The order of the lines is not checked.
      EXPECT_NE(text.Out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text.Out;
    }
    // Said once, with or without a record.
    EXPECT_EQ(text.Out.find("Run record: "), text.Out.rfind("Run record: ")) << text.Out;

    const Outcome json = Run({"--check", "--json", name});
    EXPECT_EQ(json.ExitCode, c.ExitCode) << json.Err;
    const JsonValue report = JsonReader::Read(json.Out);
    // This refers into `report`, which has to stay alive for the checks below.
    const JsonValue& record = report["record"];
    EXPECT_EQ(record["found"].Bool(), c.Json.Found);
    EXPECT_EQ(record["usable"].Bool(), c.Json.Usable);
    EXPECT_EQ(record["ended"].Bool(), c.Json.Ended);
    EXPECT_EQ(record["words_in_file"].Number(), static_cast<double>(c.Words.size()));
    // Turns null into an empty optional, so a difference that is not given cannot pass for one of
    // 0.
    const auto number = [&](const char* key) {
      return record[key].IsNull() ? std::nullopt : std::optional(record[key].Number());
    };
    EXPECT_EQ(number("difference"), c.Json.Difference);
    EXPECT_EQ(number("durable_difference"), c.Json.DurableDifference);
    if (c.Json.Placed == nullptr) {
      EXPECT_TRUE(record["placed"].IsNull());
    } else {
      EXPECT_EQ(record["placed"].Text(), c.Json.Placed);
    }
    // These values come from the end line alone, so a record without one, or one set aside, must
    // leave all three null.
    if (c.Json.Ended) {
      EXPECT_EQ(record["how"].Text(), "stop");
      EXPECT_EQ(record["words_written"].Number(), static_cast<double>(kWords));
      EXPECT_EQ(record["end_utc"].Text(), "2024-01-02T02:04:09.000001Z");
    } else {
      EXPECT_TRUE(record["how"].IsNull());
      EXPECT_TRUE(record["words_written"].IsNull());
      EXPECT_TRUE(record["end_utc"].IsNull());
    }
    if (c.Json.Usable) {
      EXPECT_EQ(record["start_utc"].Text(), "2024-01-02T02:04:05.123456Z");
      // The scan length follows the record even where the words disagree: with 4 recorded and 8
      // scanned, both fields must say the same.
      EXPECT_EQ(report["scan_channels"].Number(), record["scan_channels"].Number());
    } else {
      EXPECT_TRUE(record["start_utc"].IsNull());
    }
    // Measured keeps its default of true in cases without a usable record, so Usable has to be
    // asked as well. The tolerance of 0.05 matches the one decimal of the text report.
    if (c.Json.Usable && c.Json.Measured) {
      EXPECT_NEAR(record["rate_ppm"].Number(), 204.2, 0.05);
      EXPECT_NEAR(record["rate_ppm_uncertainty"].Number(), 9.1, 0.05);
    } else {
      EXPECT_TRUE(record["rate_ppm"].IsNull());
      EXPECT_TRUE(record["rate_ppm_uncertainty"].IsNull());
    }
    EXPECT_EQ(report["sound"].Bool(), c.ExitCode == 0);
  }
}

// The All Channels rows depend on the buffers: without -b they are the
// run record's; a -b that differs is taken, and told.
TEST_F(logconvert, ConversionTakesTheBufferSizeFromTheRunRecord) {
  const auto data = BoardData(2 * kDefaultBufferSize / 4 + 123, 11);
  const std::string input = "20240102_030405 7680 Hz @ 1 Raw.bin";
  WriteFile(input, data);
  // A start line is enough here: the conversion needs the buffer size and the log's name, not the
  // run's end.
  const auto recordOf = [&](std::uint32_t bufferBytes, const std::string& logFile) {
    return StartText(logFile).Number(rec::kBufferBytes, bufferBytes).Line();
  };
  const struct {
    const char* What;
    std::optional<std::string> Record;
    std::vector<std::string> BufferArgs;
    int ExitCode;
    std::size_t Converted;  // the buffer size of the output; 0: none
    // The whole of the error output, compared exactly. It is empty where nothing needs telling: -b
    // equal to the record's size, or -b given while the record is set aside, since the size then
    // does not rest on a guess.
    std::string Err;
  } cases[] = {
      {"the record's", recordOf(400, input), {}, 0, 400, ""},
      {"-b as the record's", recordOf(400, input), {"-b", "400"}, 0, 400, ""},
      {"-b other than the record's", recordOf(400, input), {"-b", "800"}, 0, 800,
       "logconvert: \"" + input + "\": its run record gives buffers of 400 bytes; converting with the 800 that -b "
       "gives\n"},
      {"no record", std::nullopt, {}, 0, kDefaultBufferSize, ""},
      {"a record set aside", recordOf(400, "other Raw.bin"), {}, 0, kDefaultBufferSize,
       "logconvert: \"" + input + "\": its run record is set aside (logconvert --check says why); the buffers are "
       "taken as 30720 bytes\n"},
      {"a record set aside, and -b", recordOf(400, "other Raw.bin"), {"-b", "800"}, 0, 800, ""},
      {"a record's buffers beyond any board's", recordOf(16 * 1024 * 1024 + 4, input), {}, 1, 0,
       "logconvert: \"" + input + "\": its run record gives buffers of 16777220 bytes, more than any board uses (at "
       "most 16777216): give the size with -b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::error_code ignored;
    // The input is the same for all cases, so the record of the case before must go first.
    fs::remove(PathOf(input + ".run.jsonl"), ignored);
    if (c.Record) WriteFile(input + ".run.jsonl", *c.Record);
    std::vector<std::string> args = Args({"-f", "all", "-o", "-"}, c.BufferArgs);
    // The file name goes last, after the options and any -b of the case.
    args.push_back(input);
    const Outcome r = Run(args);
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_EQ(r.Err, c.Err);
    if (c.Converted > 0) {
      EXPECT_TRUE(SameBytes(r.Out, LiveLog(format::lfAllChannels, data, c.Converted)));
      // Comparing with a second buffer size proves that the data tells sizes apart. Without it,
      // rows that came out alike for 400 and 800 would let a wrong size pass.
      EXPECT_FALSE(SameBytes(r.Out, LiveLog(format::lfAllChannels, data, c.Converted == 400 ? 800 : 400)))
          << "data too tame";
    } else {
      // A refused size must leave no rows behind, since the output goes to standard output and may
      // already be read by another program.
      EXPECT_EQ(r.Out, "");
    }
  }
}

}  // namespace
}  // namespace logconvert_testing
