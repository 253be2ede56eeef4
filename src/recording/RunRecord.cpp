/*
 * Reads the run record kept beside a log file back into a RunRecord, checking it line by line.
 * ReadRunRecord opens the file and hands it to a RecordReader, whose Read feeds pieces to a line
 * splitter; each line the splitter completes goes to Line, which parses it and sends it on by its
 * event. The first line must be a usable start, or the whole record is set aside. A line with a
 * bad field costs just that line, while a line that does not parse stops the reading there. What
 * went wrong is gathered as problems along the way, and Finish must come last, as it puts them
 * into the record.
 */
#include "recording/RunRecord.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "format/Calibration.h"
#include "format/LogFormat.h"
#include "format/RunRecordFields.h"
#include "format/Sample.h"
#include "platform/FileError.h"
#include "recording/RecordFields.h"
#include "recording/RecordLine.h"
#include "recording/RecordProblems.h"
#include "recording/TextLineSplitter.h"

namespace recording {
namespace {

namespace rec = format::record;
using Kind = RecordProblem::Kind;

// The order does not matter here, but Line needs a branch for each name: one added without a
// branch would reach its last else, where a line that reads well is dropped without a word.
constexpr std::string_view kEvents[] = {rec::kStart,    rec::kLog,  rec::kClock, rec::kProgress,
                                        rec::kWarning, rec::kHalt, rec::kEnd};
constexpr std::string_view kWarningCauses[] = {rec::kDiskSlow, rec::kMemoryOnly};
// These six are also in kEndHows, which adds the four ways a run ends without a halt line's cause:
// stop, closed, signal and abandoned.
constexpr std::string_view kHaltCauses[] = {rec::kHowWriteFailed, rec::kHowDeleted,  rec::kHowCutShort,
                                            rec::kHowHaltBacklog, rec::kHowHaltDisk, rec::kHowWorkerFailed};
constexpr std::string_view kEndHows[] = {rec::kHowStop,       rec::kHowClosed,     rec::kHowSignal,
                                         rec::kHowHaltBacklog, rec::kHowHaltDisk,   rec::kHowWriteFailed,
                                         rec::kHowDeleted,    rec::kHowCutShort,   rec::kHowWorkerFailed,
                                         rec::kHowAbandoned};

// Progress lines come about once a second while words arrive, less often
// when none do, and once more as the writer ends. A run writes no more
// than twice that by any time after Go, with a margin for the first
// seconds; a record that holds more was not written by its run.
constexpr double kProgressPerSecond = 2;
// The margin carries the first seconds: at 0 s after Go 100 lines are accepted, at 10 s 100 + 2 *
// 10 = 120, so there the 121st stops the reading.
constexpr double kProgressMargin = 100;

// The record is read in pieces of this size, whatever its own.
constexpr std::size_t kPieceBytes = 64 * 1024;

std::string Bytes(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// What the bytes from `from` to the end of the record hold, read no
// further than `limit`.
struct Tail {
  std::uint64_t End = 0;
  // Stays true when no byte was read, so it says something about the tail only together with End.
  bool AllZero = true;
  bool PastLimit = false;  // there is more after `limit`
};

// Used to tell a tail of zeros from a cut and to find where the record really ends. It starts at
// the line that stopped the reading, not at the first zero, so half a line followed by zeros is
// not AllZero.
Tail TailOf(const platform::RandomAccessFile& file, std::uint64_t from, std::uint64_t limit) {
  Tail tail;
  tail.End = from;
  std::vector<std::uint8_t> piece(kPieceBytes);
  while (tail.End < limit) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), limit - tail.End));
    const std::size_t got = file.ReadAt(tail.End, std::span(piece).first(want));
    // The file ended at or before the limit, so PastLimit stays false and End is the record's true
    // end.
    if (got == 0) return tail;
    tail.AllZero = tail.AllZero && std::all_of(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got),
                                               [](std::uint8_t byte) { return byte == 0; });
    tail.End += got;
  }
  std::uint8_t more = 0;
  // One byte is enough to learn that the record goes on; how far it goes is left to the caller,
  // which knows the size.
  tail.PastLimit = file.ReadAt(limit, std::span(&more, 1)) > 0;
  return tail;
}

// One reading of one record, line by line, into `record`.
class RecordReader {
 public:
  // Keeps a view of the name and references to the limits and the record, so these must outlive
  // the reader. The counters, the stride and the stop are not reset between calls: one object
  // serves one Read.
  RecordReader(std::string_view logName, const RecordLimits& limits, RunRecord& record)
      : logName_(logName), limits_(limits), record_(record) {}

  void Read(const platform::RandomAccessFile& file, std::uint64_t size) {
    TextLineSplitter splitter(limits_.LineBytes + 1);
    const auto line = [&](std::string_view text) {
      return LongLineEnded(splitter.LineStart()) && Line(text, splitter.LineStart());
    };
    const auto tooLong = [&] { return LongLineEnded(splitter.LineStart()) && TooLong(splitter.LineStart()); };
    std::vector<std::uint8_t> piece(kPieceBytes);
    std::uint64_t offset = 0;
    while (stop_ == Stop::None && offset < limits_.RecordBytes) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), limits_.RecordBytes - offset));
      // A read may give fewer bytes than asked for; the offset moves by what came, and only a read
      // of nothing counts as the end of the file.
      const std::size_t got = file.ReadAt(offset, std::span(piece).first(want));
      if (got == 0) break;
      offset += got;
      splitter.Feed(std::span<const std::uint8_t>(piece).first(got), line, tooLong);
    }
    if (stop_ == Stop::None && LongLineEnded(splitter.LineStart())) {
      std::uint8_t more = 0;
      // Tested before the unfinished line is looked at: a line broken off by the limit is not a
      // cut in the file and must not be told as one.
      const bool pastLimit = offset >= limits_.RecordBytes && file.ReadAt(offset, std::span(&more, 1)) > 0;
      if (pastLimit) {
        Halt(Stop::PastLimit, longLine_ ? longLine_->Start : splitter.LineStart());
      } else if (longLine_) {
        lineNumber_ = longLine_->Line;
        Halt(Stop::Cut, longLine_->Start, "a line longer than any the logger writes, without its end");
      } else if (!splitter.Rest().empty()) {
        // A last line without its line end: whole if it parses, as a cut
        // just before its '\n' leaves it.
        Line(splitter.Rest(), splitter.LineStart());
      }
    }
    // Tested again, as the block above may have halted. Without a stop the bytes read run to the
    // end of the file and BytesLeft stays 0.
    if (stop_ == Stop::None) {
      record_.BytesRead = offset;
    } else {
      TellWhyStopped(file, size);
    }
    Finish();
  }

 private:
  enum class Stop { None, Cut, SetAside, PastLimit, TooManyProgress, SecondStart };

  // A line passed over as too long, not yet known to end before the
  // record does.
  struct LongLine {
    std::uint64_t Start = 0;
    std::uint64_t Line = 0;
  };

  // Returns false so that `return Halt(...)` both notes the stop and ends the feeding of lines.
  // Stop::Cut needs a `why`, since TellWhyStopped puts it into its sentence; the other stops leave
  // it null.
  bool Halt(Stop stop, std::uint64_t start, const char* why = nullptr) {
    stop_ = stop;
    stopAt_ = start;
    stopLine_ = lineNumber_;
    cutWhy_ = why;
    return false;
  }

  std::string LineName() const { return "Line " + std::to_string(lineNumber_) + " of the run record"; }

  // Whether to read on, once the long line before `now` (if any) is seen
  // to have ended with its '\n'.
  bool LongLineEnded(std::uint64_t now) {
    // The same start means the splitter is still inside the long line. It stays pending then, and
    // if the record ends so, Read makes a cut of it.
    if (!longLine_ || now <= longLine_->Start) return true;
    const LongLine ended = *longLine_;
    longLine_.reset();
    // After the end a long line is counted like the other lines there, and its length is not told.
    if (end_) {
      ++afterEnd_;
      return true;
    }
    problems_.Tell(Kind::LineTooLong, "long",
                   "Line " + std::to_string(ended.Line) + " of the run record is longer than any the logger writes (over " +
                       Bytes(limits_.LineBytes) + "): it was passed over");
    // The first line must be the start.
    return ended.Line != 1 || Halt(Stop::SetAside, ended.Start);
  }

  // Tells nothing yet: whether this is a line passed over or the record's cut end depends on
  // whether its '\n' turns up. A long run of zeros without a '\n' comes this way too, and is told
  // as a zero tail in the end.
  bool TooLong(std::uint64_t start) {
    ++lineNumber_;
    longLine_ = LongLine{start, lineNumber_};
    return true;
  }

  bool Line(std::string_view text, std::uint64_t start) {
    ++lineNumber_;
    // Parsing comes before the check for the end, so a broken line stops the reading even after
    // the end line.
    if (const char* wrong = line_.Parse(text)) return Halt(Stop::Cut, start, wrong);
    // Comes before the check for a second start, so a start line after the end is counted as a
    // line after the end and does not stop the reading.
    if (end_) {
      ++afterEnd_;
      return true;
    }
    RecordFields fields(line_);
    const std::string_view event = fields.OneOf(rec::kEvent, kEvents);
    if (lineNumber_ == 1) return StartLine(fields, event, start);
    // Stops on the event alone, before the other fields are read: what follows belongs to another
    // run even if this start line is faulty.
    if (event == rec::kStart) return Halt(Stop::SecondStart, start);
    const RecordStamp at = fields.Stamp();
    if (event == rec::kLog) {
      RunLogLine log{at, fields.Text(rec::kText)};
      // Keep goes before KeepText, which uses up part of the text limit: a line set aside for a
      // bad field must not take room from later ones.
      if (Keep(fields, event) && KeepText(log.Text)) record_.Log.push_back(std::move(log));
    } else if (event == rec::kClock) {
      const UtcTime system = fields.Utc(rec::kSystemUtc);
      const RunClockChange change{at, system, fields.Number(rec::kOffsetSeconds)};
      if (Keep(fields, event)) record_.ClockChanges.push_back(change);
    } else if (event == rec::kProgress) {
      return Progress(fields, at, start);
    } else if (event == rec::kWarning || event == rec::kHalt) {
      const bool warning = event == rec::kWarning;
      RunNotice notice{at, fields.Text(rec::kText), {}};
      notice.Cause = warning ? fields.OneOf(rec::kCause, kWarningCauses) : fields.OneOf(rec::kCause, kHaltCauses);
      if (Keep(fields, event) && KeepText(notice.Text)) {
        (warning ? record_.Warnings : record_.Halts).push_back(std::move(notice));
      }
    } else if (event == rec::kEnd) {
      End(fields, at);
    } else {
      // Reached when the event is none of the seven in kEvents. The call is made for the problem
      // it tells; there is nothing to keep.
      Keep(fields, event);
    }
    return true;
  }

  // Whether the line's fields all read well; else the line is set aside
  // and told.
  bool Keep(const RecordFields& fields, std::string_view event) {
    // To be asked after the last field of a line is read, as a field read later could still turn
    // the answer. Values read before it count for nothing until it returns true.
    if (fields.Good()) return true;
    std::string text = LineName();
    if (!event.empty()) text += " (" + std::string(event) + ")";
    // The key joins event and field, so the same field going wrong in a log line and in a warning
    // has two keys.
    problems_.Tell(Kind::BadField, std::string(event) + '/' + std::string(fields.Field()),
                   text + ": " + fields.Why() + ": the line is set aside");
    return false;
  }

  bool StartLine(RecordFields& fields, std::string_view event, std::uint64_t start) {
    // A bad field in the start line costs the whole record, not just the line, since the later
    // lines mean little without the settings. Finish then adds the sentence that sets the record
    // aside.
    if (!Keep(fields, event)) return Halt(Stop::SetAside, start);
    if (event != rec::kStart) {
      SetAside("The run record does not begin with its start line");
      return Halt(Stop::SetAside, start);
    }
    // Another version may mean other fields: its number is read first.
    if (const RecordValue* version = line_.Find(rec::kRecordVersion);
        version != nullptr && version->Integer && *version->Integer != rec::kVersion) {
      SetAside("The run record is of version " + std::to_string(*version->Integer) +
               ", which this reader does not read");
      return Halt(Stop::SetAside, start);
    }
    // The fields are read in a row without a check after each, and the one Keep below judges them
    // together. The ranges given to Whole fit the narrower types the results are cast to, so a
    // value in range is not changed by its cast.
    RunStart s;
    s.At = fields.Stamp();
    s.RecordVersion = fields.Whole(rec::kRecordVersion, rec::kVersion, rec::kVersion);
    s.Program = fields.Text(rec::kProgram);
    s.Version = fields.Text(rec::kProgramVersion);
    s.LogFile = fields.Text(rec::kLogFile);
    s.BoardIndex = static_cast<std::uint32_t>(fields.Whole(rec::kBoardIndex, 0, std::numeric_limits<std::int32_t>::max()));
    s.BoardName = fields.Text(rec::kBoardName);
    s.RangeIndex = static_cast<std::uint32_t>(
        fields.Whole(rec::kRangeIndex, 0, static_cast<std::int64_t>(format::kInputRanges.size()) - 1));
    s.Range = fields.Text(rec::kRange);
    s.FullScaleVolts = fields.Positive(rec::kFullScaleVolts);
    s.Differential = fields.Flag(rec::kDifferential);
    s.ChannelsTyped = static_cast<std::uint32_t>(fields.Whole(rec::kChannelsTyped, 1, format::kChannels));
    s.ScanChannels = static_cast<std::uint32_t>(fields.Whole(rec::kScanChannels, 1, format::kChannels));
    s.RateTyped = fields.Text(rec::kRateTyped);
    s.WordRate = fields.Positive(rec::kWordRate);
    s.FormatCode = static_cast<std::uint8_t>(fields.Whole(rec::kFormatCode, format::lfRaw, format::lfClearAll));
    s.Format = fields.Text(rec::kFormat);
    s.BufferBytes =
        static_cast<std::uint32_t>(fields.Whole(rec::kBufferBytes, 1, std::numeric_limits<std::uint32_t>::max()));
    // Whole checks the range only, so the multiple is checked apart: 4098 leaves 2 and is refused,
    // which makes the Keep below fail.
    if (s.BufferBytes % 4 != 0) {
      fields.Refuse(rec::kBufferBytes, "is " + std::to_string(s.BufferBytes) + ", not a multiple of 4");
    }
    s.BufferSeconds = fields.PositiveOrNull(rec::kBufferSeconds);
    s.LocalStart = fields.Zoned(rec::kLocalStart);
    if (!Keep(fields, event)) return Halt(Stop::SetAside, start);
    // A record renamed with another log file, or left by another: the
    // name alone, as the folder may have moved with both.
    if (s.LogFile != logName_) {
      SetAside("The run record names \"" + s.LogFile + "\", not this file");
      return Halt(Stop::SetAside, start);
    }
    record_.Start = std::move(s);
    // Set once the start has passed every check above; Finish empties a record that lacks it.
    record_.Usable = true;
    return true;
  }

  bool Progress(RecordFields& fields, const RecordStamp& at, std::uint64_t start) {
    RunProgress p;
    p.At = at;
    p.WordsHanded = fields.Count(rec::kWordsHanded);
    p.WordsWritten = fields.Count(rec::kWordsWritten);
    p.WordsDurable = fields.Count(rec::kWordsDurable);
    p.LastBufferMono = fields.NotNegativeOrNull(rec::kLastBufferMono);
    p.WordsAtLastBuffer = fields.Count(rec::kWordsAtLastBuffer);
    p.MaxBacklog = fields.Count(rec::kMaxBacklog);
    // Returns true, as a faulty progress line does not stop the reading. It is not counted in
    // ProgressRead either, nor compared with its neighbours.
    if (!Keep(fields, rec::kProgress)) return true;
    // Counted as read, not as kept: thinning keeps fewer.
    if (static_cast<double>(record_.ProgressRead + 1) > kProgressMargin + kProgressPerSecond * at.Mono) {
      progressMono_ = at.Mono;
      return Halt(Stop::TooManyProgress, start);
    }
    // Must run before KeepProgress adds `p`. The last one kept is the last one read, however much
    // was thinned, so this compares neighbouring lines that read well.
    if (!record_.Progress.empty()) CountsBack(record_.Progress.back(), p);
    KeepProgress(p);
    return true;
  }

  // Lines read 0, stride, 2 stride, ... are kept in their places, and the
  // last line read after them whatever its number, so the first and the
  // last are always there. Past the limit every other of those places is
  // let go and the stride doubles.
  void KeepProgress(const RunProgress& p) {
    std::vector<RunProgress>& kept = record_.Progress;
    const std::uint64_t number = record_.ProgressRead++;
    // The line before was there only as the last read; left in, it would stand between the evenly
    // spaced ones.
    if (lastOffStride_) kept.pop_back();
    lastOffStride_ = number % stride_ != 0;
    kept.push_back(p);
    // At least 2, as the first and the last line need a place each whatever the limit says.
    if (kept.size() <= std::max<std::size_t>(limits_.ProgressLines, 2)) return;
    const RunProgress last = kept.back();
    if (lastOffStride_) kept.pop_back();
    std::size_t to = 0;
    for (std::size_t from = 0; from < kept.size(); from += 2) kept[to++] = kept[from];
    kept.resize(to);
    stride_ *= 2;
    // The last line read stays last, now off the stride unless it falls on
    // the doubled one.
    lastOffStride_ = number % stride_ != 0;
    if (lastOffStride_) kept.push_back(last);
  }

  // Whether the texts kept stay within their limit with `text`; past it
  // the line is counted and told at the end.
  bool KeepText(const std::string& text) {
    // Compares with the room left instead of adding the sizes, so no sum can overflow, and the min
    // keeps the subtraction from going below zero. With a limit of 100 and 90 used, a text of 10
    // bytes fits and one of 11 does not; a shorter one later may still fit.
    if (text.size() <= limits_.TextBytes - std::min(textBytes_, limits_.TextBytes)) {
      textBytes_ += text.size();
      return true;
    }
    ++textsLeftOut_;
    return false;
  }

  // Counts from the start never go back; a line that says so is kept, and
  // told.
  void CountsBack(const RunProgress& before, const RunProgress& now) {
    const struct {
      std::string_view Key;
      std::uint64_t Before;
      std::uint64_t Now;
    } counts[] = {{rec::kWordsHanded, before.WordsHanded, now.WordsHanded},
                  {rec::kWordsWritten, before.WordsWritten, now.WordsWritten},
                  {rec::kWordsDurable, before.WordsDurable, now.WordsDurable},
                  {rec::kWordsAtLastBuffer, before.WordsAtLastBuffer, now.WordsAtLastBuffer}};
    std::string back;
    const auto went = [&](std::string_view key, const std::string& from, const std::string& to) {
      back += (back.empty() ? "\"" : ", \"") + std::string(key) + "\" from " + from + " to " + to;
    };
    for (const auto& count : counts) {
      if (count.Now < count.Before) went(count.Key, std::to_string(count.Before), std::to_string(count.Now));
    }
    // A time that turns to null also counts as going back, as a buffer once seen cannot be unseen.
    // Null before and a time now is the normal first buffer.
    if (before.LastBufferMono && (!now.LastBufferMono || *now.LastBufferMono < *before.LastBufferMono)) {
      went(rec::kLastBufferMono, ShortestText(*before.LastBufferMono),
           now.LastBufferMono ? ShortestText(*now.LastBufferMono) : std::string("null"));
    }
    if (back.empty()) return;
    problems_.Tell(Kind::CountsBack, "back", LineName() + " (progress): counts went back since the line before: " + back);
  }

  void End(RecordFields& fields, const RecordStamp& at) {
    RunEnd e;
    e.At = at;
    e.How = fields.OneOf(rec::kHow, kEndHows);
    e.WordsReceived = fields.Count(rec::kWordsReceived);
    e.WordsWritten = fields.Count(rec::kWordsWritten);
    e.Buffers = fields.Count(rec::kBuffers);
    e.Durable = fields.Flag(rec::kDurable);
    e.LocalEnd = fields.Zoned(rec::kLocalEnd);
    e.UtcEnd = fields.Utc(rec::kUtcEnd);
    // An end line with a bad field leaves end_ at 0, so the lines after it are read as if no end
    // had come.
    if (!Keep(fields, rec::kEnd)) return;
    record_.End = e;
    end_ = lineNumber_;
  }

  void SetAside(std::string why) { problems_.Tell(Kind::SetAside, "set aside", std::move(why) + ": it is set aside"); }

  // Where and why the reading stopped before the record's end, in words,
  // and the bytes read and left.
  void TellWhyStopped(const platform::RandomAccessFile& file, std::uint64_t size) {
    // Reads again from the start of the line that stopped the reading, as the pieces already read
    // may be gone by now and may not have reached the end.
    const Tail tail = TailOf(file, stopAt_, limits_.RecordBytes);
    // `size` was taken at opening and the file may have grown since. With a limit of 1000, a size
    // of 900 and a byte found past the limit, the end is put at 1001; with a size of 5000 it is
    // 5000.
    const std::uint64_t end = tail.PastLimit ? std::max(size, limits_.RecordBytes + 1) : tail.End;
    // The line that stopped the reading counts as left, though its bytes were fetched, so the two
    // counts add up to `end`.
    record_.BytesRead = stopAt_;
    record_.BytesLeft = end - stopAt_;
    const std::string left = "the " + Bytes(record_.BytesLeft) + " from byte " + std::to_string(stopAt_) + " on";
    switch (stop_) {
      case Stop::Cut:
        // Needs the tail seen to its end: zeros up to the limit with more after them are told as a
        // plain cut.
        if (tail.AllZero && !tail.PastLimit) {
          problems_.Tell(Kind::ZeroTail, "cut",
                         "The run record ends in " + std::to_string(record_.BytesLeft) + " zero bytes from byte " +
                             std::to_string(stopAt_) + ", as a power cut can leave it: they were not read");
        } else {
          problems_.Tell(Kind::Cut, "cut",
                         "The run record is cut at byte " + std::to_string(stopAt_) + ", in line " +
                             std::to_string(stopLine_) + " (" + cutWhy_ + "): " + left + " were not read");
        }
        break;
      case Stop::PastLimit:
        problems_.Tell(Kind::TooLarge, "large",
                       "The run record is larger than a run writes (" + Bytes(end) + ", of which " +
                           Bytes(limits_.RecordBytes) + " at most are read): " + left + " were not read");
        break;
      case Stop::TooManyProgress:
        problems_.Tell(Kind::TooLarge, "large",
                       "The run record holds more progress lines than its run could have written (" +
                           std::to_string(record_.ProgressRead + 1) + " by " + ShortestText(progressMono_) +
                           " s after Go): " + left + " were not read");
        break;
      case Stop::SecondStart:
        problems_.Tell(Kind::SecondStart, "second start",
                       "Line " + std::to_string(stopLine_) + " of the run record is a second start line: " + left +
                           ", another run's, were not read");
        break;
      // Nothing to tell here: the reason was told where the record was set aside, or Finish tells
      // it.
      case Stop::SetAside:
      case Stop::None:
        break;
    }
  }

  void Finish() {
    if (textsLeftOut_ > 0) {
      problems_.Tell(Kind::TextsLeftOut, "texts",
                     "The run record holds more run-log text than a run says (over " + Bytes(limits_.TextBytes) +
                         "): the texts of " + std::to_string(textsLeftOut_) +
                         (textsLeftOut_ == 1 ? " line were" : " lines were") + " not kept");
    }
    if (end_ != 0 && afterEnd_ > 0) {
      problems_.Tell(Kind::AfterEnd, "after end",
                     "The run record goes on after its end (line " + std::to_string(end_) + "): " +
                         std::to_string(afterEnd_) + (afterEnd_ == 1 ? " more line was" : " more lines were") +
                         " not used");
    }
    if (!record_.Usable) {
      // Adds the general sentence only where no closer reason was told, such as after a first line
      // that was too long or had a bad field. No line counted and no stop means the file held no
      // bytes.
      if (!problems_.Told(Kind::SetAside)) {
        SetAside(lineNumber_ == 0 && stop_ == Stop::None ? "The run record is empty"
                                                          : "The run record has no start line it can use");
      }
      // Starts afresh so that a record set aside shows its defaults, with only Found and the byte
      // counts carried over; the problems are added below.
      RunRecord nothing;
      nothing.Found = true;
      nothing.BytesRead = record_.BytesRead;
      nothing.BytesLeft = record_.BytesLeft;
      record_ = std::move(nothing);
    }
    // Has to stay after the last Tell and after the record was replaced above, or problems would
    // be lost.
    record_.Problems = problems_.Sentences();
  }

  std::string_view logName_;
  const RecordLimits& limits_;
  RunRecord& record_;
  RecordLine line_;
  RecordProblems problems_;
  std::uint64_t lineNumber_ = 0;
  std::optional<LongLine> longLine_;
  std::uint64_t end_ = 0;  // the end's line number, once read
  std::uint64_t afterEnd_ = 0;
  Stop stop_ = Stop::None;
  std::uint64_t stopAt_ = 0;
  std::uint64_t stopLine_ = 0;
  // Set for Stop::Cut, null otherwise.
  const char* cutWhy_ = nullptr;
  double progressMono_ = 0;
  // Progress lines are kept every stride_ lines read; the last one kept
  // is off that stride, kept only as the last read.
  std::uint64_t stride_ = 1;
  bool lastOffStride_ = false;
  std::size_t textBytes_ = 0;
  std::uint64_t textsLeftOut_ = 0;
};

}  // namespace

// The texts are literals, so the view returned stays valid for the whole run of the program. An
// unknown `how` gets words too, not an empty view.
std::string_view HowEndedText(std::string_view how) {
  static constexpr struct {
    std::string_view How;
    std::string_view Text;
  } kHows[] = {
      {rec::kHowStop, "Stop was pressed"},
      {rec::kHowClosed, "the window was closed"},
      {rec::kHowSignal, "the program was asked to end"},
      {rec::kHowHaltBacklog, "halted: the writer fell behind the board"},
      {rec::kHowHaltDisk, "halted: the disk could not keep the file durable"},
      {rec::kHowWriteFailed, "halted: a write to the file failed"},
      {rec::kHowDeleted, "halted: the file was deleted"},
      {rec::kHowCutShort, "halted: the file was cut short"},
      {rec::kHowWorkerFailed, "halted: a thread of the run stopped"},
      {rec::kHowAbandoned, "the wait for the disk was given up"},
  };
  // Compares the number of entries, not the names: a way to end added to kEndHows alone does not
  // compile, but a wrong name in its place would go unnoticed.
  static_assert(std::size(kHows) == std::size(kEndHows));
  for (const auto& known : kHows) {
    if (known.How == how) return known.Text;
  }
  return "as this reader does not know";
}

std::string RecordPathOf(const std::string& logPath) { return logPath + std::string(rec::kSuffix); }

RunRecord ReadRunRecord(platform::Env& env, const std::string& logPath, const RecordLimits& limits) {
  RunRecord record;
  const std::string path = RecordPathOf(logPath);
  std::unique_ptr<platform::RandomAccessFile> file;
  std::uint64_t size = 0;
  try {
    file = env.OpenRandomAccess(path);
    size = file->Size();
  } catch (const platform::FileError& error) {
    // No file was opened and nothing has the name: the record is just missing, which is returned
    // as not found and without a problem. If the name is taken, or the file opened but its size
    // could not be had, the record is there but unreadable.
    if (file == nullptr && !platform::NameTaken(path)) return record;
    record.Found = true;
    std::string why = error.what();
    // The error's own full stop is dropped, as the sentence built from it adds one.
    if (!why.empty() && why.back() == '.') why.pop_back();
    record.Problems.push_back({Kind::Unreadable, "The run record cannot be read: " + why + "."});
    return record;
  }
  record.Found = true;
  // The reader lives for this one statement, within the life of the path, the limits and the
  // record it refers to.
  RecordReader(platform::FileNamePart(logPath), limits, record).Read(*file, size);
  return record;
}

}  // namespace recording
