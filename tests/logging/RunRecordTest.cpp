/*
 * Checks the record kept beside a log file: one JSON object per line, in a file named after the
 * log with .run.jsonl added. The tests drive a TRunRecord through a run's steps, from Opened by
 * way of WriterEnded to End, then read the lines back once it is destroyed. Progress is taken from
 * a source the test controls, and the clock can be a stepped one. What goes wrong with the record
 * itself arrives as text in the notification queue instead.
 */
#include "logging/RunRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "format/RunRecordFields.h"
#include "logging/Notifications.h"
#include "logging/RecordLine.h"
#include "platform/FileError.h"
#include "support/FaultEnv.h"
#include "support/NotificationQueue.h"
#include "support/PollUntil.h"
#include "support/RecordLines.h"
#include "support/ScratchDirectory.h"
#include "support/SystemWording.h"

namespace logging {
namespace {

namespace fs = std::filesystem;
using testing_support::RecordLines;
using testing_support::ScratchDirectory;

TEST(RecordLineTest, KeepsTextExactlyAndWritesOnlyJsonNumbers) {
  // The control characters are given with explicit lengths where a zero byte would otherwise end
  // the string. Bytes above ASCII, as in the plus-minus sign, pass through unescaped, while 0x7f
  // is escaped like the low control characters.
  const struct {
    std::string text;
    const char* json;
  } texts[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\tnl\ncr\r", R"("tab\tnl\ncr\r")"},
      {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\u00B15V", "\"\u00B15V\""},
  };
  for (const auto& c : texts) {
    EXPECT_EQ(RecordLine("log", "U", 0).Add("text", c.text).Text(),
              std::string(R"({"event":"log","utc":"U","mono":0,"text":)") + c.json + "}\n")
        << c.json;
  }
  // JSON has no NaN or infinity, so both come out as null. The 64-bit limits must keep all their
  // digits: passed through a double, 18446744073709551615 would be rounded.
  EXPECT_EQ(RecordLine("e", "U", 1.5)
                .Add("a", 0.1)
                .Add("b", std::numeric_limits<double>::quiet_NaN())
                .Add("c", std::numeric_limits<double>::infinity())
                .Add("d", std::numeric_limits<std::int64_t>::min())
                .Add("e", std::numeric_limits<std::uint64_t>::max())
                .Add("f", true)
                .AddNull("g")
                .Add("h", 1e300)
                .Add("i", 100000.0)
                .Add("j", -0.5)
                .Text(),
            R"({"event":"e","utc":"U","mono":1.5,"a":0.1,"b":null,"c":null,"d":-9223372036854775808,)"
            R"("e":18446744073709551615,"f":true,"g":null,"h":1e+300,"i":100000,"j":-0.5})"
            "\n");
}

// The system clock as a test sets it: the real one plus a step.
std::atomic<std::int64_t> clockStep{0};
// Handed to the record as a plain function, so the step it adds lives in a global, atomic because
// the record may read the clock while the test changes it.
platform::WallClockReading SteppedClock() {
  platform::WallClockReading reading = platform::ReadWallClock();
  reading.UnixMicroseconds += clockStep.load();
  return reading;
}

// The progress a test hands the record.
class FakeProgress final : public TRunProgressSource {
 public:
  // All three word counts are equal, so nothing is ever pending. Eight words make a buffer here:
  // 16 words give 2 buffers.
  TRunProgress Progress() override {
    TRunProgress progress;
    progress.WordsHanded = words.load();
    progress.WordsWritten = words.load();
    progress.WordsDurable = words.load();
    progress.Buffers = words.load() / 8;
    progress.LastBuffer = std::chrono::steady_clock::now();
    progress.MaxBacklog = 3;
    return progress;
  }
  // Changed by the test while the record is asking for progress, hence atomic.
  std::atomic<std::uint64_t> words{0};
};

class RunRecordTest : public ::testing::Test {
 protected:
  // The quotes in the board name and the comma in the typed rate are there to show that text is
  // kept as given, next to the number 2.5 the rate stands for.
  static TRecordSettings Settings() {
    TRecordSettings s;
    s.Version = "9.9.9";
    s.BoardIndex = 1;
    s.BoardName = "Board \"B\"";
    s.RangeIndex = 1;
    s.Range = "\u00B15V";
    s.FullScaleVolts = 5;
    s.Differential = true;
    s.ChannelsTyped = 8;
    s.ScanChannels = 4;
    s.RateTyped = "2,5";
    s.WordRate = 2.5;
    s.Format = 1;
    return s;
  }
  // Periods of a few milliseconds, so that a test polling for progress lines gets them quickly.
  static TDiskTimings Fast() {
    TDiskTimings timings;
    timings.SyncInterval = std::chrono::milliseconds(5);
    timings.RecordProgress = std::chrono::milliseconds(5);
    timings.RecordQuietProgress = std::chrono::milliseconds(50);
    return timings;
  }
  static std::vector<std::string> Lines(const fs::path& path) { return RecordLines(path).Lines; }
  static std::vector<std::string> Events(const fs::path& path) { return RecordLines(path).Events(); }

  ScratchDirectory scratch_;
  testing_support::NotificationQueue window_;
};

TEST_F(RunRecordTest, BeginsWithTheStartAndKeepsWhatWasSaidBeforeTheFileInOrder) {
  {
    TRunRecord record(Settings(), window_.Handle(), Fast());
    // Set before Opened, since the start line carries it. At 4 bytes a word, 30720 bytes are 7680
    // words, which at 2.5 words a second last the 3072 seconds expected as buffer_seconds.
    record.SetBufferBytes(30720);
    // There is no file yet: the line is held and has to follow the start line once there is one.
    record.Say("before the file");
    // The microseconds are 03:04:05.123456 UTC on 2 January 2024; the offset of 3600 seconds makes
    // the local start 04:04:05.123456+01:00.
    record.Opened(platform::DefaultEnv(), "log.bin", platform::WallClockReading{1704164645123456, 3600});
    record.Say("after the file");
    record.Halt("Halting.", format::record::kHowHaltBacklog);
    record.EndsBecause(format::record::kHowStop);  // a halt's cause comes first
    TRunProgress final;
    final.WordsHanded = 7680;
    final.WordsWritten = 7680;
    final.Buffers = 1;
    // The two flags say whether all is durable and whether the wait for the writer was abandoned.
    record.WriterEnded(final, true, false);
    record.End(true, nullptr);
    // Leaves no line: end stays the last event in the list below.
    record.Say("after the end");
  }
  const std::vector<std::string> lines = Lines("log.bin.run.jsonl");
  EXPECT_EQ(Events("log.bin.run.jsonl"), (std::vector<std::string>{"start", "log", "log", "halt", "progress", "end"}));
  const std::string& start = lines.at(0);
  for (const char* field :
       {R"("record_version":1)", R"("program":"logger")", R"("version":"9.9.9")", R"("log_file":"log.bin")",
        R"("board_index":1)", R"("board_name":"Board \"B\"")", R"("range_index":1)", "\"range\":\"\u00B15V\"",
        R"("full_scale_volts":5)", R"("differential":true)", R"("channels_typed":8)", R"("scan_channels":4)",
        R"("rate_typed":"2,5")", R"("word_rate":2.5)", R"("format_code":1)", R"("format":"Raw")",
        R"("buffer_bytes":30720)", R"("buffer_seconds":3072)", R"("local_start":"2024-01-02T04:04:05.123456+01:00")"}) {
    EXPECT_NE(start.find(field), std::string::npos) << field << " in " << start;
  }
  EXPECT_NE(lines.at(1).find(R"("text":"before the file")"), std::string::npos);
  EXPECT_NE(lines.at(3).find(R"("cause":"halt_backlog")"), std::string::npos);
  const std::string& end = lines.at(5);
  // The end times depend on when the test runs, so only their keys and the opening quote of a text
  // value are looked for.
  for (const char* field : {R"("how":"halt_backlog")", R"("words_received":7680)", R"("words_written":7680)",
                            R"("buffers":1)", R"("durable":true)", R"("local_end":")", R"("utc_end":")"}) {
    EXPECT_NE(end.find(field), std::string::npos) << field << " in " << end;
  }
}

TEST_F(RunRecordTest, EndSaysHowTheRunEnded) {
  // Without a reason, ownStop decides between stop and worker_failed. An abandoned wait outranks
  // the reason given: closed becomes abandoned.
  const struct {
    const char* name;
    const char* reason;  // EndsBecause, or none
    bool ownStop;
    bool abandoned;
    const char* how;
  } cases[] = {
      {"stop", format::record::kHowStop.data(), true, false, "stop"},
      {"closed", format::record::kHowClosed.data(), true, false, "closed"},
      {"no reason given", nullptr, true, false, "stop"},
      {"ended by itself", nullptr, false, false, "worker_failed"},
      {"wait abandoned", format::record::kHowClosed.data(), true, true, "abandoned"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string("log ") + c.name;
    {
      TRunRecord record(Settings(), window_.Handle(), Fast());
      record.Opened(platform::DefaultEnv(), name, platform::ReadWallClock());
      if (c.reason != nullptr) record.EndsBecause(c.reason);
      record.WriterEnded(TRunProgress{}, !c.abandoned, c.abandoned);
      record.End(c.ownStop, nullptr);
    }
    const std::string end = Lines(name + ".run.jsonl").back();
    // The closing quote is part of the search, so a longer value that merely begins with the
    // expected one does not pass.
    EXPECT_NE(end.find(std::string(R"("how":")") + c.how + "\""), std::string::npos) << c.name << ": " << end;
    EXPECT_NE(end.find(c.abandoned ? R"("durable":false)" : R"("durable":true)"), std::string::npos) << c.name;
  }
}

TEST_F(RunRecordTest, ARunWithoutALogFileLeavesNoRecord) {
  {
    TRunRecord record(Settings(), window_.Handle(), Fast());
    record.Say("Error 2 getting device handle.");
    // Opened was never called, so the line said above has no file to go to and is dropped.
    record.End(false, nullptr);
  }
  EXPECT_TRUE(ScratchDirectory::Files().empty());
}

TEST_F(RunRecordTest, TellsProgressOnceASecondWhileWordsComeAndAClockSetOnce) {
  FakeProgress progress;
  // The step is global and would otherwise carry over from an earlier use.
  clockStep = 0;
  {
    TRunRecord record(Settings(), window_.Handle(), Fast(), RecordClock(&SteppedClock));
    record.Opened(platform::DefaultEnv(), "log.bin", platform::ReadWallClock());
    // The record keeps asking this source while it runs, so progress is declared outside the block
    // and outlives it.
    record.Follow(&progress);
    const auto count = [](const std::string& event) { return RecordLines("log.bin.run.jsonl").Count(event); };
    progress.words = 8;
    // Waits for a line under the old clock, so that the step falls in the middle of the run.
    ASSERT_TRUE(testing_support::PollUntil([&] { return count("progress") >= 1; }));
    clockStep = -3'600'000'000;  // the system clock set back an hour
    progress.words = 16;
    ASSERT_TRUE(testing_support::PollUntil([&] { return count("progress") >= 2; }));
    // A further progress line after the step gives the record the chance to report it again, which
    // the count of one clock line rules out.
    progress.words = 24;
    ASSERT_TRUE(testing_support::PollUntil([&] { return count("progress") >= 3; }));
    EXPECT_EQ(count("clock"), 1u);
    record.WriterEnded(progress.Progress(), true, false);
    record.End(true, nullptr);
  }
  const std::vector<std::string> lines = Lines("log.bin.run.jsonl");
  std::string lastUtc;
  for (const std::string& line : lines) {
    const auto at = line.find(R"("utc":")");
    ASSERT_NE(at, std::string::npos) << line;
    // Skips the 7 characters of the key and its opening quote and takes the 27 of a time with
    // microseconds and a Z. At that fixed width, comparing text compares times, so the loop shows
    // that utc never goes back though the clock did.
    const std::string utc = line.substr(at + 7, 27);
    EXPECT_LE(lastUtc, utc) << "times run backwards at " << line;
    lastUtc = utc;
    if (RecordLines::Event(line) == "clock") {
      // The offset is measured between clock readings, so it is only near -3600.
      EXPECT_NEAR(std::stod(RecordLines::Field(line, "offset_seconds")), -3600, 0.5) << line;
    }
  }
  EXPECT_NE(lines.at(1).find(R"("words_handed":8,"words_written":8,"words_durable":8,)"), std::string::npos)
      << lines.at(1);
}

TEST_F(RunRecordTest, ANameTakenOrARecordThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
  // Takes the record's name before the run does; the old contents must survive.
  std::ofstream("taken.bin.run.jsonl", std::ios::binary) << "an old record\n";
  {
    TRunRecord record(Settings(), window_.Handle(), Fast());
    record.Opened(platform::DefaultEnv(), "taken.bin", platform::ReadWallClock());
    record.Say("a line");
    record.End(true, nullptr);
  }
  EXPECT_EQ(ScratchDirectory::Contents("taken.bin.run.jsonl"), "an old record\n");

  testing_support::FaultEnv refusing;
  // Only the record is refused, not other files on this disk.
  refusing.AimFaultsAt(".run.jsonl");
  // The start line alone is longer than 100 bytes, so the failure comes early and the lines after
  // it must not report it again.
  refusing.FailWriteAt(100, testing_support::DiskFullCode());
  {
    TRunRecord record(Settings(), window_.Handle(), Fast());
    record.Opened(refusing, "full.bin", platform::ReadWallClock());
    for (int i = 0; i < 20; ++i) record.Say("a line that fills the disk");
    record.End(true, nullptr);
  }
  std::vector<std::string> told;
  for (const auto& n : window_.TakeAll()) {
    if (n.Msg == WM_LOGTEXT) told.push_back(n.Text);
  }
  // One text for each of the two records. The lines given to Say are not posted to the window, or
  // there would be many more.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].starts_with("The run record could not be made: Cannot create file \"")) << told[0];
  // The name is given with its full path, which differs from run to run, so only the two ends of
  // the text are compared.
  EXPECT_TRUE(told[0].ends_with("taken.bin.run.jsonl\". Another program has taken the name. The run goes on without it."))
      << told[0];
  EXPECT_TRUE(told[1].starts_with("The run record could not be written: ")) << told[1];
  EXPECT_TRUE(told[1].ends_with(" The run goes on; the log file holds its data.")) << told[1];
}

}  // namespace
}  // namespace logging
