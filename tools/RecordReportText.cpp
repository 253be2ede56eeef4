/*
 * Turns a checked recording's run record into report lines, appended to a string the caller owns.
 * RecordFactsText tells what the record says: settings, ending and measured rate, in that order,
 * for a usable record, then the problems noted in it. RecordFindingText adds one sentence, and
 * only when the comparison of word counts amounts to damage. The helpers read the record's start
 * without testing it, so they must run only after the check that the record is usable.
 */
#include <string>
#include <string_view>

#include "RecordReport.h"
#include "TextNumbers.h"

namespace logconvert {
namespace {

// A text from the record on one line of the report, whatever it holds.
std::string OneLine(std::string_view text) {
  std::string out;
  // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there, and
  // each would turn into '?'. Line ends and tabs are below 0x20 and do turn into '?'.
  for (const char c : text) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return out;
}

// Only 1 takes the singular, so 0 gives "0 channels".
std::string Plural(std::uint64_t count, const char* one, const char* many) {
  return Decimal(count) + " " + (count == 1 ? one : many);
}

// "2024-01-02T03:04:05.123456+01:00 local, 2024-01-02T02:04:05.123456Z UTC"
std::string BothTimes(const recording::ZonedTime& local, const recording::UtcTime& utc) {
  return local.Text() + " local, " + utc.Text() + " UTC";
}

void Settings(std::string& out, const recording::RunStart& s) {
  out += "  Board:     number " + Decimal(s.BoardIndex) + ", " + OneLine(s.BoardName) + "\n";
  out += "  Range:     " + OneLine(s.Range) + " (position " + Decimal(s.RangeIndex) + "), full scale " +
         Shortest(s.FullScaleVolts) + " V\n";
  out += std::string("  Inputs:    ") + (s.Differential ? "differential" : "single-ended") + ", " +
         Plural(s.ChannelsTyped, "channel", "channels") + " typed, " + Decimal(s.ScanChannels) + " scanned\n";
  out += "  Rate:      " + Shortest(s.WordRate) + " words/s, typed as \"" + OneLine(s.RateTyped) + "\"\n";
  // The buffer's seconds are tested for being there, not for their value: a known 0 is still
  // printed.
  out += "  Format:    " + OneLine(s.Format) + " (code " + Decimal(unsigned{s.FormatCode}) + "), buffers of " +
         Decimal(s.BufferBytes) + " bytes" + (s.BufferSeconds ? " (" + Shortest(*s.BufferSeconds) + " s each)" : "") +
         "\n";
  out += "  Started:   " + BothTimes(s.LocalStart, s.LocalStart.Utc()) + "\n";
}

void Ending(std::string& out, const CheckResult& result) {
  const recording::RunRecord& record = result.Record;
  if (!record.End) {
    out += "  Ended:     not cleanly: the record has no end line (a power cut, a crash or a kill)\n";
  } else {
    const recording::RunEnd& end = *record.End;
    out += "  Ended:     " + BothTimes(end.LocalEnd, end.UtcEnd) + ", " + std::string(end.How) + " (" +
           std::string(recording::HowEndedText(end.How)) + ")" +
           (end.Durable ? "; all it wrote is on the disk\n" : "; not all it wrote is known to be on the disk\n");
  }
  // The file's own count ends the line in all three cases below, line end included.
  const std::string inFile = ", " + Decimal(result.Tally.Words) + " in the file\n";
  if (!result.Compared) {
    out += "  Words:     no progress line tells how many reached the disk" + inFile;
  } else if (result.Compared->By == RecordComparison::Against::Written) {
    out += "  Words:     " + Decimal(result.Compared->RecordWords) + " written by the run" + inFile;
  } else {
    // A progress line gives only a lower bound, as words may have reached the disk after it; hence
    // "at least", where the run's own total above is given as exact.
    out += "  Words:     at least " + Decimal(result.Compared->RecordWords) +
           " on the disk by the last progress line (" + Fixed(result.Compared->DurableMono, 1) + " s after Go)" +
           inFile;
  }
}

void Measured(std::string& out, const CheckResult& result) {
  const auto& rate = result.MeasuredRate;
  if (!rate) {
    out += "  Measured:  none: the run is too short to measure the board's rate (that takes " +
           Decimal(recording::kRateMinPoints) + " progress lines of new buffers over " +
           Shortest(recording::kRateMinSeconds) + " s)\n";
    return;
  }
  // Fixed writes a minus itself but no plus, so the plus is added here: 12.34 gives "+12.3",
  // -12.34 gives "-12.3".
  out += "  Measured:  " + Fixed(rate->WordsPerSecond, 2) + " words/s, " + (rate->Ppm >= 0 ? "+" : "") +
         Fixed(rate->Ppm, 1) + " \u00B1 " + Fixed(rate->PpmUncertainty, 1) + " ppm against " +
         Shortest(result.Record.Start->WordRate) + " (" + Decimal(rate->Points) + " points over " +
         Fixed(rate->Seconds, 1) + " s)\n";
}

}  // namespace

void RecordFactsText(std::string& out, const CheckResult& result) {
  const recording::RunRecord& record = result.Record;
  if (!record.Found) {
    out += "Run record: none found beside the file; settings are taken from its name.\n";
    return;
  }
  if (!record.Usable) {
    out += "Run record: found beside the file and set aside; settings are taken from its name.\n";
  } else {
    const recording::RunStart& start = *record.Start;
    out += "Run record: beside the file, by " + OneLine(start.Program) + " " + OneLine(start.Version) + "\n";
    Settings(out, start);
    Ending(out, result);
    Measured(out, result);
  }
  // Reached for a usable record and for one set aside, so the reader sees the problems in either
  // case.
  for (const recording::RecordProblem& problem : record.Problems) out += "  " + OneLine(problem.Text) + "\n";
}

void RecordFindingText(std::string& out, const CheckResult& result) {
  if (!result.Compared || !result.Compared->Damage()) return;
  const RecordComparison& c = *result.Compared;
  const std::int64_t difference = c.Difference();
  const bool fewer = difference < 0;
  // The sign moves into the words "fewer" or "more", leaving a magnitude: -512 reads "512 fewer
  // than".
  const auto off = static_cast<std::uint64_t>(fewer ? -difference : difference);
  const bool written = c.By == RecordComparison::Against::Written;
  out += "Words against the run record: " + Decimal(off) + (fewer ? " fewer than " : " more than ") +
         (written ? "the run wrote (" + Decimal(c.FileWords) + " in the file, " + Decimal(c.RecordWords) + " written)"
                  : "were on the disk by its last progress line (" + Decimal(c.FileWords) + " in the file, at least " +
                        Decimal(c.RecordWords) + ")");
  const std::string what = fewer ? "missing" : "added";
  // The sentence so far has no line end; each case supplies it with the place.
  switch (c.Where) {
    case RecordComparison::Placed::AtBreaks:
      // The first break is read without a test, so this case relies on the tally holding at least
      // one.
      out += ": " + what + " where the channel sequence breaks (the first at word " +
             Decimal(result.Tally.Breaks.Places[0].Place.Word) + "), or at the start or the end\n";
      break;
    case RecordComparison::Placed::WholeScans:
      // With 4 channels, 8 words lost between two scans still leave channel 0 following channel 3,
      // so nothing marks the spot.
      out += ": whole scans, " + what +
             " at the start, at the end or between two scans; the channel sequence is unbroken, so it cannot show "
             "where\n";
      break;
    case RecordComparison::Placed::StartOrEnd:
      // With 4 channels and 6 words off, at least 2 cannot lie between scans without breaking the
      // sequence, so they belong to an end.
      out += ": " + what + " at the start or the end, and perhaps whole scans between two scans; the channel "
             "sequence is unbroken\n";
      break;
  }
}

}  // namespace logconvert
