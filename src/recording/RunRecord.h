#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"
#include "recording/RecordTime.h"

namespace recording {

// When a line of the run record was said: the system clock's reading at Go
// plus `Mono`, the seconds since Go on a monotonic clock.
struct RecordStamp {
  UtcTime Utc;
  double Mono = 0;
};

// The run's settings, as its first line gives them (docs/run-record.md).
struct RunStart {
  RecordStamp At;
  std::int64_t RecordVersion = 0;
  std::string Program;
  std::string Version;
  std::string LogFile;  // a name, without a folder
  std::uint32_t BoardIndex = 0;
  std::string BoardName;
  std::uint32_t RangeIndex = 0;  // 0 to 6
  std::string Range;
  double FullScaleVolts = 0;  // finite, above 0
  bool Differential = false;
  std::uint32_t ChannelsTyped = 0;  // 1 to 8
  std::uint32_t ScanChannels = 0;   // 1 to 8: the words of every scan
  std::string RateTyped;
  double WordRate = 0;  // finite, above 0
  std::uint8_t FormatCode = 0;  // 1 to 4
  std::string Format;
  std::uint32_t BufferBytes = 0;  // above 0, a multiple of 4
  std::optional<double> BufferSeconds;  // finite, above 0; none where not finite
  ZonedTime LocalStart;
};

// Counts in words from the start.
struct RunProgress {
  RecordStamp At;
  std::uint64_t WordsHanded = 0;
  std::uint64_t WordsWritten = 0;
  std::uint64_t WordsDurable = 0;
  std::optional<double> LastBufferMono;  // none before the first buffer
  std::uint64_t WordsAtLastBuffer = 0;
  std::uint64_t MaxBacklog = 0;
};

// A warning or a halt. `Cause` is one of format::record's causes (a warning
// one for a warning, a halt one for a halt).
struct RunNotice {
  RecordStamp At;
  std::string Text;
  std::string_view Cause;
};

struct RunLogLine {
  RecordStamp At;
  std::string Text;
};

// The system clock set during the run: it read `SystemUtc` at this line,
// `OffsetSeconds` later than the line's own time.
struct RunClockChange {
  RecordStamp At;
  UtcTime SystemUtc;
  double OffsetSeconds = 0;
};

struct RunEnd {
  RecordStamp At;
  std::string_view How;  // one of format::record's kHow... values
  std::uint64_t WordsReceived = 0;
  std::uint64_t WordsWritten = 0;
  std::uint64_t Buffers = 0;
  bool Durable = false;
  ZonedTime LocalEnd;
  UtcTime UtcEnd;
};

// Something the reader found in a record, told once in words for the
// operator, with its kind for a reader that weighs them.
struct RecordProblem {
  enum class Kind {
    Unreadable,     // the file is there but cannot be read
    Cut,            // a line that does not parse; the rest not read
    ZeroTail,       // the record ends in zeros a power cut left; not read
    LineTooLong,    // a line longer than any the logger writes, passed over
    BadField,       // a field missing, of the wrong type or out of range; the line set aside
    SetAside,       // the whole record set aside: no start first, another version or another file's
    TooLarge,       // more than the run could have written; the rest not read
    CountsBack,     // counts that went backwards between progress lines
    AfterEnd,       // lines after the end, not used
    SecondStart,    // a second start line, another run's; it and the rest not read
    TextsLeftOut,   // more run-log text than RecordLimits keeps; the lines past it read, not kept
  };
  Kind What = Kind::Cut;
  std::string Text;
};

// The run record read back, every field checked: what a reader takes from
// it instead of the log file's name. Whatever the record holds, reading it
// never fails, and what it keeps is bounded by RecordLimits, however long
// the run: its progress lines are thinned past a count, and the texts of
// its log, warning and halt lines kept up to a sum of bytes.
struct RunRecord {
  // The record file is there. A missing record is no problem: files from
  // before records, renamed or made by another program have none.
  bool Found = false;
  // Its first line is a start of this version naming the log file read.
  // When false, nothing below but the problems and byte counts is filled.
  bool Usable = false;
  std::optional<RunStart> Start;
  std::vector<RunLogLine> Log;
  std::vector<RunClockChange> ClockChanges;
  // In order, the first and the last always among them; past
  // RecordLimits::ProgressLines, every other one is let go and from then on
  // only every second line as many as before is kept (the stride doubles),
  // so that they stay evenly spread over the run.
  std::vector<RunProgress> Progress;
  // The progress lines read (that read well), kept or not.
  std::uint64_t ProgressRead = 0;
  std::vector<RunNotice> Warnings;
  std::vector<RunNotice> Halts;
  // None for a run that did not end cleanly (a power cut, a crash, a kill).
  std::optional<RunEnd> End;
  std::vector<RecordProblem> Problems;
  // The bytes read as lines (used, set aside or passed over) and the bytes
  // after them left unread; together the record's size.
  std::uint64_t BytesRead = 0;
  std::uint64_t BytesLeft = 0;
};

// How much of a record the reader takes; smaller in tests and the fuzzer.
struct RecordLimits {
  // The longest line read: the logger's are a few hundred bytes.
  std::size_t LineBytes = 64 * 1024;
  // The bytes read of a record: a run writes at most about 0.9 MB an hour,
  // so this is some 50 days of progress lines.
  std::uint64_t RecordBytes = std::uint64_t{1} << 30;
  // The progress lines kept: some 14 MB of them, 55 hours at one a second
  // before they are thinned.
  std::size_t ProgressLines = 200'000;
  // The bytes of text kept of log, warning and halt lines: a run says a
  // few hundred lines; a record that holds more is told, and the rest of
  // its texts left out.
  std::size_t TextBytes = 16 * 1024 * 1024;
};

// What an end's `how` (one of format::record's kHow... values) says, in
// words for the operator: "Stop was pressed", "halted: a write to the file
// failed".
std::string_view HowEndedText(std::string_view how);

// The record beside the log file `logPath`: its own path followed by
// format::record::kSuffix.
std::string RecordPathOf(const std::string& logPath);

// Reads the record of the log file `logPath` through `env`. A record that
// names another file than `logPath`'s own name (the folder left aside) is
// set aside.
RunRecord ReadRunRecord(platform::Env& env, const std::string& logPath, const RecordLimits& limits = {});

}  // namespace recording
