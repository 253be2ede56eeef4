#include "CheckResult.h"

#include <span>
#include <string_view>
#include <vector>

#include "ToolError.h"
#include "format/FormOfFile.h"
#include "format/LogFormat.h"
#include "recording/AllChannelsOrder.h"
#include "format/LogFileName.h"
#include "recording/RawWordReader.h"
#include "recording/RecordingSettings.h"
#include "recording/RecordingTally.h"
#include "recording/TextLineReader.h"
#include "recording/TextLineSplitter.h"
#include "WatchedInput.h"

namespace logconvert {
namespace {

// Read at a time: large enough that the system calls cost nothing beside
// the tally, small enough to stay in the cache. A multiple of 4.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Raw: every word to the tally, with where it stands in the file.
recording::LeftAtEnd CheckRaw(recording::RawWordReader& in, std::vector<std::uint8_t>& piece,
                              recording::RecordingTally& tally) {
  std::uint64_t offset = 0;  // where the next words passed on stand
  const auto take = [&](std::span<const std::uint8_t> words) {
    tally.AddRaw(words, offset);
    offset += words.size();
  };
  return recording::ReadToEnd(in, piece, take, [] {});
}

// A damaged line is noted and passed over, one bad line being one finding
// rather than the end of the check, and what another program changed in
// re-saving the log is noted once for the file while its figures still come
// out. All Channels rows go to the tally in the order their words most
// likely came in (recording::AllChannelsOrder).
recording::LeftAtEnd CheckText(recording::RawWordReader& in, std::vector<std::uint8_t>& piece,
                               recording::RecordingTally& tally, CheckResult& result) {
  recording::AllChannelsOrder order(tally);
  recording::TextLineReader reader(result.Form);
  const auto note = [&](const recording::LineRead& read) {
    if (read.LfEnd) result.LfLineEnds.Note(read.Number);
    if (read.QuotesMissing) result.QuotesMissing.Note(read.Number);
    if (read.Damage != nullptr) result.BadLines.Note(LineDamage{read.Number, read.Damage});
    if (!read.Taken()) return true;
    const format::LineSamples& samples = read.Samples;
    if (result.Form != format::lfAllChannels) {
      tally.Add(samples.Items[0], read.Number);
    } else if (samples.Items[0].Invalid) {
      order.Invalid(read.Number);
    } else {
      order.Row(samples, read.Number);
    }
    return true;
  };
  // No log line is anywhere near as long as a piece.
  recording::TextLineSplitter splitter(kPieceBytes);
  const auto take = [&](std::span<const std::uint8_t> bytes) {
    splitter.Feed(
        bytes, [&](std::string_view line) { return note(reader.Line(line)); },
        [&] { return note(reader.Damaged("the line is far longer than any log line")); });
  };
  const recording::LeftAtEnd left = recording::ReadToEnd(in, piece, take, [] {});
  if (in.WordBytes() == 0) {
    note(reader.Damaged("the file is empty: the header line is missing"));
  } else if (!splitter.Rest().empty()) {
    note(reader.Damaged("the last line stops before its line end"));
  }
  order.Finish();
  result.MidScanStart = order.StartTaken();
  return left;
}

}  // namespace

CheckResult CheckRecording(const std::string& input, platform::Env& env) {
  WatchedInput in(env, input);
  CheckResult result;
  result.File = input;
  result.Record = recording::ReadRunRecord(env, input);
  const recording::RecordingSettings settings =
      recording::SettingsOf(format::ParseLogFileName(platform::FileNamePart(input)), result.Record);
  result.SettingsFromRecord = settings.FromRecord;
  result.Rate = settings.Rate;
  result.Start = settings.Start;
  result.Calibration = settings.Calibration();
  const recording::RunStart* started = result.Record.Usable ? &*result.Record.Start : nullptr;
  std::vector<std::uint8_t> piece(kPieceBytes);
  const std::size_t got = recording::ReadFull(in, piece);
  // A name that contradicts the header is refused: read as the form it is
  // not, every line would count as damaged.
  const format::FormOfFile settled =
      format::SettleForm(platform::FileNamePart(input), recording::AsText(std::span(piece).first(got)));
  if (settled.HeldForm) throw RunError(Quoted(input) + " is " + settled.ConflictText());
  result.Form = settled.Form;
  result.FormFromName = settled.FromName;
  recording::RecordingTally tally(started != nullptr ? started->ScanChannels : 0);
  // A text form read in words of one byte: none is left cut off at its end.
  recording::RawWordReader words(in, std::span(piece).first(got), std::nullopt, result.IsText() ? 1 : 4);
  const recording::LeftAtEnd left =
      result.IsText() ? CheckText(words, piece, tally, result) : CheckRaw(words, piece, tally);
  result.Bytes = words.WordBytes() + left.PartialBytes;
  result.PartialWordBytes = left.PartialBytes;
  result.ZeroTailBytes = left.ZeroTailBytes;
  result.OnlyZeros = left.OnlyZeros;
  result.Tally = tally.Facts();
  // A file that changed while it was read holds no one recording to report on.
  in.CheckUnchanged();
  result.Compared = CompareWithRecord(result.Record, result.Tally);
  if (started != nullptr) result.MeasuredRate = recording::MeasureRate(result.Record.Progress, started->WordRate);
  return result;
}

}  // namespace logconvert
