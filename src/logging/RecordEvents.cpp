/*
 * Builds the run record's lines from values the caller passes in. A builder starts a RecordLine
 * with the event and its stamp, adds the fields in a fixed order and takes the finished text.
 * Nothing is kept between calls, so locking, queueing and writing are the caller's part. Stamps
 * follow the record's clock, while readings of the system clock go into fields of their own.
 */
#include "logging/RecordEvents.h"

#include <cmath>

#include "format/LogFormat.h"
#include "format/RunRecordFields.h"
#include "format/WallTime.h"
#include "logging/RecordLine.h"

namespace logging {
namespace {

namespace rec = format::record;

// Cuts after the last separator of either kind: "logs/run.txt" gives "run.txt", and a path without
// one is returned whole.
std::string FileNameOnly(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// An empty text stays empty rather than becoming a lone full stop.
std::string AsSentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

std::string StartLine(const RecordClock::Stamp& at, const TRecordSettings& s, std::string_view logFile,
                      const platform::WallClockReading& localStart) {
  RecordLine line(rec::kStart, at.Utc, at.Mono);
  line.Add(rec::kRecordVersion, std::int64_t{rec::kVersion})
      .Add(rec::kProgram, s.Program)
      .Add(rec::kProgramVersion, s.Version)
      .Add(rec::kLogFile, FileNameOnly(logFile))
      .Add(rec::kBoardIndex, s.BoardIndex)
      .Add(rec::kBoardName, s.BoardName)
      .Add(rec::kRangeIndex, s.RangeIndex)
      .Add(rec::kRange, s.Range)
      .Add(rec::kFullScaleVolts, s.FullScaleVolts)
      .Add(rec::kDifferential, s.Differential)
      .Add(rec::kChannelsTyped, s.ChannelsTyped)
      .Add(rec::kScanChannels, s.ScanChannels)
      .Add(rec::kRateTyped, s.RateTyped)
      .Add(rec::kWordRate, s.WordRate)
      .Add(rec::kFormatCode, std::uint32_t{s.Format})
      .Add(rec::kFormat, format::FormName(s.Format))
      .Add(rec::kBufferBytes, s.BufferBytes);
  // A buffer reaches the logger once the board has filled it: at a low
  // rate that, not the sync interval, is what a power cut can take.
  const double bufferSeconds = static_cast<double>(s.BufferBytes / 4) / s.WordRate;
  // With 65536 bytes to a buffer, 4 to a word, and 1000 words a second this is 16384 / 1000 =
  // 16.384 s. A word rate of 0 gives no finite result.
  line.Add(rec::kBufferSeconds, bufferSeconds);  // null where not finite
  line.Add(rec::kLocalStart, format::WallTime{localStart.UnixMicroseconds, localStart.UtcOffsetSeconds}.Iso8601Local());
  return std::move(line).Text();
}

// The cause is left out altogether when empty, so a reader has to allow for the missing key.
std::string TextLine(const RecordClock::Stamp& at, std::string_view event, std::string_view text,
                     std::string_view cause) {
  RecordLine line(event, at.Utc, at.Mono);
  line.Add(rec::kText, text);
  if (!cause.empty()) line.Add(rec::kCause, cause);
  return std::move(line).Text();
}

// `maxBacklog` is passed separately because the caller gathers it over several looks; the
// MaxBacklog inside `progress` is not used here.
std::string ProgressLine(const RecordClock& clock, const RecordClock::Stamp& at, const TRunProgress& progress,
                         std::size_t maxBacklog) {
  RecordLine line(rec::kProgress, at.Utc, at.Mono);
  line.Add(rec::kWordsHanded, progress.WordsHanded)
      .Add(rec::kWordsWritten, progress.WordsWritten)
      .Add(rec::kWordsDurable, progress.WordsDurable);
  if (progress.LastBuffer) {
    line.Add(rec::kLastBufferMono, clock.MonoOf(*progress.LastBuffer));
  } else {
    // Before the first buffer the key is still written, with null, so progress lines all have the
    // same members.
    line.AddNull(rec::kLastBufferMono);
  }
  line.Add(rec::kWordsAtLastBuffer, progress.WordsHanded).Add(rec::kMaxBacklog, std::uint64_t{maxBacklog});
  return std::move(line).Text();
}

// The stamp stays on the record's own time and the system's reading goes beside it; an offset of
// -1,500,000 microseconds is written as -1.5.
std::string ClockLine(const RecordClock::Stamp& at, const platform::WallClockReading& wall, std::int64_t offsetMicros) {
  return RecordLine(rec::kClock, at.Utc, at.Mono)
      .Add(rec::kSystemUtc, format::WallTime{wall.UnixMicroseconds, 0}.Iso8601Utc())
      .Add(rec::kOffsetSeconds, static_cast<double>(offsetMicros) / 1e6)
      .Text();
}

// The stamp's utc and kUtcEnd can differ: the first counts on from Go, the second is the system
// clock as it stands at the end.
std::string EndLine(const RecordClock::Stamp& at, const TRecordEnd& end, const platform::WallClockReading& wall) {
  const format::WallTime stop{wall.UnixMicroseconds, wall.UtcOffsetSeconds};
  return RecordLine(rec::kEnd, at.Utc, at.Mono)
      .Add(rec::kHow, end.How)
      .Add(rec::kWordsReceived, end.Final.WordsHanded)
      .Add(rec::kWordsWritten, end.Final.WordsWritten)
      .Add(rec::kBuffers, end.Final.Buffers)
      .Add(rec::kDurable, end.Durable)
      .Add(rec::kLocalEnd, stop.Iso8601Local())
      .Add(rec::kUtcEnd, stop.Iso8601Utc())
      .Text();
}

}  // namespace logging
