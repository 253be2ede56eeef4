/*
 * Drives whole recording runs through RunCommands, with a fake window and a simulated board, then
 * checks the record written beside the log file. A run goes from Go through polling of the growing
 * record to Stop. After that its start, log, progress and end lines are compared with the window,
 * the simulator's word count and the log file itself. The simulator's state, the scratch directory
 * and the fixture's window outlast a single run, so the looping tests clear what the next run will
 * count or look up before they press Go.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "CheckResult.h"
#include "control/RunCommands.h"
#include "format/LogFormat.h"
#include "format/RunRecordFields.h"
#include "recording/RunRecord.h"
#include "sim/SimControl.h"
#include "support/FakeWindow.h"
#include "support/FaultEnv.h"
#include "support/PollUntil.h"
#include "support/RecordLines.h"
#include "support/ScratchDirectory.h"

namespace control {
namespace {

namespace fs = std::filesystem;
using testing_support::FakeWindow;
using testing_support::RecordLines;
using testing_support::ScratchDirectory;

// Runs with the commands as the window drives them, and the record each
// leaves beside its log file.
class RunRecordRunTest : public ::testing::Test {
 protected:
  // The simulator's state is global: it is reset before a test so that its word count starts
  // afresh, and after it so that nothing carries over.
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }

  // Progress lines come every 10 ms here, so the wait for two of them in RunAndStop ends quickly.
  static logging::TDiskTimings Fast() {
    logging::TDiskTimings timings;
    timings.RecordProgress = std::chrono::milliseconds(10);
    return timings;
  }
  // EXPECT does not leave the function, so an empty directory must not reach front(): the path
  // "none" stands in, and the test goes on with the failure already noted.
  static RecordLines OnlyRecord() {
    const std::vector<fs::path> records = ScratchDirectory::Records();
    EXPECT_EQ(records.size(), 1u);
    return RecordLines(records.empty() ? fs::path("none") : records.front());
  }
  // Values come back as the JSON writes them: a string keeps its quotes, which is why the expected
  // texts below carry them.
  static std::string Field(const std::string& line, const char* key) { return RecordLines::Field(line, key); }
  // Runs until the record has told some progress, then stops.
  void RunAndStop(RunCommands& commands) {
    commands.GoButtonClick();
    ASSERT_EQ(commands.State(), RunState::Running);
    // The record is found and read anew at each poll, since the run is still adding to it. Two
    // progress lines show that progress repeats while the run goes on.
    ASSERT_TRUE(testing_support::PollUntil([] {
      const std::vector<fs::path> records = ScratchDirectory::Records();
      return !records.empty() && RecordLines(records.front()).Count("progress") >= 2;
    }));
    commands.StopButtonClick();
    // Messages still waiting for the window are handled before the caller compares what the window
    // holds with the record.
    window_.ProcessMessages();
  }

  ScratchDirectory scratch_;
  FakeWindow window_;
};

TEST_F(RunRecordRunTest, EveryFormsRunLeavesARecordThatTellsItAll) {
  for (const std::uint8_t form : format::kLogForms) {
    SCOPED_TRACE(std::string(format::FormName(form)));
    // The window and directory are shared by the passes. Old files would break the counts of one
    // below, old log lines would fail the comparison with this record, and the simulator's count
    // must cover this run alone.
    ScratchDirectory::RemoveFiles();
    sim::Reset();
    window_.Format = form;
    window_.Log.clear();
    RunCommands commands(window_, platform::DefaultEnv(), Fast());
    // A failed ASSERT in there returns from the helper only, so the checks below run even then.
    RunAndStop(commands);

    const std::vector<fs::path> logs = ScratchDirectory::Files();
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(ScratchDirectory::Records().size(), 1u);
    EXPECT_EQ(ScratchDirectory::Records()[0].filename().string(), logs[0].filename().string() + ".run.jsonl");
    const RecordLines record = OnlyRecord();
    ASSERT_FALSE(record.Lines.empty());
    const std::string& start = record.Lines.front();
    EXPECT_EQ(RecordLines::Event(start), "start");
    // Expected values are the JSON text itself. The buffer's figures agree with each other: 30720
    // bytes at 4 bytes a word are 7680 words, and 7680 / 100000 words a second is 0.0768 s.
    const struct {
      const char* key;
      std::string value;
    } fields[] = {
        {"record_version", "1"},
        {"program", "\"logger\""},
        {"log_file", "\"" + logs[0].filename().string() + "\""},
        {"board_index", "0"},
        {"board_name", "\"Board 0\""},
        {"range_index", "1"},
        {"range", "\"\u00B15V\""},
        {"full_scale_volts", "5"},
        {"differential", "false"},
        {"channels_typed", "8"},
        {"scan_channels", "8"},
        {"rate_typed", "\"100000\""},
        {"word_rate", "100000"},
        {"format_code", std::to_string(form)},
        {"format", "\"" + std::string(format::FormName(form)) + "\""},
        {"buffer_bytes", "30720"},
        {"buffer_seconds", "0.0768"},
    };
    for (const auto& f : fields) EXPECT_EQ(Field(start, f.key), f.value) << f.key;
    EXPECT_FALSE(Field(start, "version").empty());
    // The length counts the two quotes, leaving 32 characters for the time.
    EXPECT_EQ(Field(start, "local_start").size(), 34u) << Field(start, "local_start");

    // Its times never run backwards, whichever thread said what.
    std::string lastUtc;
    // Starting from an empty text and 0 lets the first line pass through the same checks as the
    // rest. The utc values are compared as text, which orders times when they share one fixed
    // layout.
    double lastMono = 0;
    for (const std::string& line : record.Lines) {
      const std::string utc = Field(line, "utc");
      const double mono = std::stod(Field(line, "mono"));
      EXPECT_LE(lastUtc, utc) << line;
      EXPECT_LE(lastMono, mono) << line;
      lastUtc = utc;
      lastMono = mono;
    }

    // Every line the window showed is in the record, in order.
    std::vector<std::string> said;
    for (const std::string& line : record.Lines) {
      if (RecordLines::Event(line) == "log") {
        const std::string text = Field(line, "text");
        // Takes off the quotes that Field leaves on, as the window's lines have none.
        said.push_back(text.substr(1, text.size() - 2));
      }
    }
    EXPECT_EQ(said, window_.Log);

    const std::string end = record.Lines.back();
    EXPECT_EQ(RecordLines::Event(end), "end");
    EXPECT_EQ(Field(end, "how"), "\"stop\"");
    EXPECT_EQ(Field(end, "durable"), "true");
    // Received and written must both equal what the simulator handed out: a clean stop loses no
    // word between the board and the file.
    EXPECT_EQ(Field(end, "words_received"), std::to_string(sim::WordsDelivered()));
    EXPECT_EQ(Field(end, "words_written"), std::to_string(sim::WordsDelivered()));
    // A raw file is 4 bytes a word and nothing else, so its size gives the count. Text lines have
    // no such fixed size.
    if (form == format::lfRaw) {
      EXPECT_EQ(Field(end, "words_written"), std::to_string(fs::file_size(logs[0]) / 4));
    }
    // The last progress line has to account for the whole file: the words it calls durable equal
    // those the end line calls written.
    const std::string last = record.Last("progress");
    EXPECT_EQ(Field(last, "words_durable"), Field(end, "words_written"));

    // Read back as every reader reads it, and the file checked against it.
    const recording::RunRecord read = recording::ReadRunRecord(platform::DefaultEnv(), logs[0].string());
    EXPECT_TRUE(read.Usable);
    EXPECT_TRUE(read.Problems.empty()) << read.Problems.front().Text;
    // End and Compared are optional, so each is asserted before it is dereferenced.
    ASSERT_TRUE(read.End);
    EXPECT_EQ(read.End->How, format::record::kHowStop);
    const logconvert::CheckResult checked = logconvert::CheckRecording(logs[0].string(), platform::DefaultEnv());
    EXPECT_TRUE(checked.Sound()) << logconvert::CheckReportText(checked);
    ASSERT_TRUE(checked.Compared);
    EXPECT_EQ(checked.Compared->By, logconvert::RecordComparison::Against::Written);
    EXPECT_EQ(checked.Compared->FileWords, read.End->WordsWritten);
    EXPECT_EQ(checked.Tally.ScanChannels, 8u);
  }
}

// There is no record to poll for here, so Stop follows Go at once.
TEST_F(RunRecordRunTest, ARunWithoutALogFileHasNoRecord) {
  window_.Format = format::lfNone;
  RunCommands commands(window_, platform::DefaultEnv(), Fast());
  commands.GoButtonClick();
  commands.StopButtonClick();
  EXPECT_TRUE(ScratchDirectory::Files().empty());
  EXPECT_TRUE(ScratchDirectory::Records().empty());
}

TEST_F(RunRecordRunTest, AHaltSaysWhyInTheRecord) {
  // One expected cause serves twice: the halt line's cause and the end line's how must be the
  // same.
  const struct {
    const char* name;
    std::function<void(testing_support::FaultEnv&)> fault;
    const char* halt;  // the start of the halt's text
    const char* how;
  } cases[] = {
      {"a failed write", [](testing_support::FaultEnv& disk) { disk.FailWriteAt(64 * 1024, 28); },
       "Error 28 writing ", "\"write_failed\""},
      {"the writer out of memory",
       [](testing_support::FaultEnv& disk) { disk.ThrowAtAppend(2, std::make_exception_ptr(std::bad_alloc())); },
       "The log writer stopped: out of memory.", "\"worker_failed\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory::RemoveFiles();
    sim::Reset();
    window_.Format = format::lfRaw;
    // Without this the second case would find the first one's failure and stop waiting before its
    // own fault had struck.
    window_.WriteFailures = 0;
    // Declared before the commands that use it, so it is destroyed after them. The fault is set
    // before Go, so it is in place when writing begins.
    testing_support::FaultEnv disk;
    c.fault(disk);
    RunCommands commands(window_, disk, Fast());
    commands.GoButtonClick();
    // The failure reaches the window through its messages, so the poll has to process them or the
    // count would stay at 0.
    ASSERT_TRUE(testing_support::PollUntil([&] {
      window_.ProcessMessages();
      return window_.WriteFailures > 0;
    }));
    // Stop comes after the halt, yet the end line must still give the halt's cause and not "stop".
    commands.StopButtonClick();
    const RecordLines record = OnlyRecord();
    const std::string halt = record.Last("halt");
    // The halt's text is checked by its beginning only, after the opening quote that Field keeps.
    EXPECT_TRUE(Field(halt, "text").starts_with(std::string("\"") + c.halt)) << halt;
    EXPECT_EQ(Field(halt, "cause"), c.how);
    EXPECT_EQ(Field(record.Last("end"), "how"), c.how);
  }
}

}  // namespace
}  // namespace control
