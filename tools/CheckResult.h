#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "RecordComparison.h"
#include "recording/AllChannelsOrder.h"
#include "format/Calibration.h"
#include "format/FormFromNameAndHeader.h"
#include "format/LogFileName.h"
#include "platform/Env.h"
#include "recording/RateEstimate.h"
#include "recording/RecordingTally.h"
#include "recording/RunRecord.h"

namespace logconvert {

// A text line that is not what the logger writes; the reason is one of the
// line parsers' static texts.
struct LineDamage {
  std::uint64_t Line = 0;  // in the file, the header being line 1
  const char* Reason = "";
};

// Lines of a text log as another program re-saved it, which are read all
// the same: how many, and the first ones.
using Resaved = recording::FirstPlaces<std::uint64_t>;

// What --check found in one recording.
struct CheckResult {
  std::string File;
  std::uint8_t Form = format::lfRaw;
  bool FormFromName = true;  // else taken from the contents
  std::uint64_t Bytes = 0;
  // The run record beside the file, as read: Found false without one.
  recording::RunRecord Record;
  // Rate, Start and Calibration are the record's (it is in use), else the
  // file's name's.
  bool SettingsFromRecord = false;
  // Words per second over all channels.
  std::optional<double> Rate;
  // When the run started (local time), and its range's calibration,
  // without which the figures are in counts only.
  std::optional<format::LocalTime> Start;
  std::optional<format::Calibration> Calibration;
  // Its scans' length is the record's when in use, else the words'.
  recording::TallyFacts Tally;
  // The words against the record's, when it tells them.
  std::optional<RecordComparison> Compared;
  // The board's rate by the record's progress lines; none when the run is
  // too short to measure, or without a record in use.
  std::optional<recording::MeasuredRate> MeasuredRate;
  recording::FirstPlaces<LineDamage> BadLines;
  // Text forms: lines ending in LF alone, not the logger's CR LF.
  Resaved LfLineEnds;
  // Single Sample lines, and header lines, without their double quotes.
  Resaved QuotesMissing;
  // All Channels: where the recording was taken to start, when its first
  // rows were whole scans that began elsewhere than at channel 0.
  std::optional<recording::AllChannelsOrder::MidScanStart> MidScanStart;
  // Raw: the bytes of a last word cut short, which are not read as data.
  std::uint64_t PartialWordBytes = 0;
  // The run of zeros at the end, what a power cut can leave: whole zero
  // words in Raw (before a partial last word), NUL bytes after the last
  // line in a text form. Not read as data.
  std::uint64_t ZeroTailBytes = 0;
  // Every byte is zero, and there is at least one.
  bool OnlyZeros = false;

  bool IsText() const { return Form != format::lfRaw; }
  // The record's scans are not the words': the breaks show where.
  bool ScansDisagree() const {
    return Record.Usable && Tally.Breaks.Count > 0 && Tally.ScanChannelsSeen != Tally.ScanChannels;
  }
  // Empty without a rate, or when the rate is so small that the duration
  // is beyond any number.
  std::optional<double> Seconds() const {
    if (!Rate) return std::nullopt;
    const double seconds = static_cast<double>(Tally.Words) / *Rate;
    if (!std::isfinite(seconds)) return std::nullopt;
    return seconds;
  }
  // The clock time of the end of the last word, when the name gives the
  // start and the rate and the end is within the clock's reach.
  std::optional<std::string> EndText() const {
    const auto seconds = Seconds();
    if (!Start || !seconds) return std::nullopt;
    return format::ClockTime(*Start, *seconds, 6);
  }
  // Samples at the limits of the counts, all channels together: clipping,
  // a warning that leaves the recording sound.
  std::uint64_t SamplesAtLimits() const {
    std::uint64_t count = 0;
    for (const recording::ChannelFigures& ch : Tally.Channels) count += ch.AtLimits.Count;
    return count;
  }
  // Why the file holds nothing to check; nullptr when it holds words.
  const char* NothingRecorded() const {
    if (Tally.Words > 0) return nullptr;
    return OnlyZeros ? "it holds only zeros, as a file whose data never reached the disk does"
                     : "it holds no samples";
  }
  bool Sound() const {
    return Tally.Invalid.Count == 0 && Tally.Breaks.Count == 0 && BadLines.Count == 0 && LfLineEnds.Count == 0 &&
           QuotesMissing.Count == 0 && PartialWordBytes == 0 && ZeroTailBytes == 0 && Tally.Words > 0 &&
           !(Compared && Compared->Damage());
  }
};

// Reads the recording `input` once, on `env`, in pieces of a fixed size, and gathers
// what --check reports, with its run record beside it when there is one.
// Its form comes from its name's ending, else from its header line, else
// it is taken as Raw. Throws RunError when it cannot be read, or when it
// is named as one form and plainly holds another.
CheckResult CheckRecording(const std::string& input, platform::Env& env);

// The report of --check for people: one fact a line, the first places of
// every kind of damage, and a last line that says whether it is sound.
std::string CheckReportText(const CheckResult& result);

// The same facts as one JSON object on one line, for scripts.
std::string CheckReportJson(const CheckResult& result);

// `text` (UTF-8) as a JSON string literal, quotes included: quote,
// backslash and control characters escaped, and every byte that is not
// part of well-formed UTF-8 (a Linux file name need not be) replaced by
// U+FFFD, so that the result is always valid JSON.
std::string JsonString(std::string_view text);

}  // namespace logconvert
