/*
 * Writes a check's result as a report for people, appended line by line to one string.
 * CheckReportText goes from what the file is, through the figures of each channel, to the damage
 * found, and ends with the verdict. The helpers either return a piece of a line or append whole
 * lines to the same string, so the order of the calls is the order of the report. Settings that
 * are not known, such as the rate or the range, get a line saying so, and the figures that depend
 * on them are left out.
 */
#include <cstdint>
#include <string>

#include "CheckResult.h"
#include "RecordReport.h"
#include "TextNumbers.h"

namespace logconvert {
namespace {

// Right-aligned in `width` characters.
std::string Column(const std::string& text, std::size_t width) {
  // Text that fills the width or exceeds it is never cut; it gets one space in front, so that
  // neighbouring figures stay apart at the cost of the alignment. In a width of 8, "-32768" gets
  // two spaces, while eight digits take nine characters.
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

std::string PlaceText(const CheckResult& result, const recording::WordPlace& place) {
  return "word " + Decimal(place.Word) + (result.IsText() ? " (line " : " (byte ") + Decimal(place.Where) + ")";
}

// Seconds to the microsecond, or in the shortest form when that would be a
// row of digits longer than the figure is worth.
std::string SecondsText(double seconds) {
  return seconds < 1e9 ? Fixed(seconds, 6) : Shortest(seconds);
}

// "Line ends: LF alone on 3 lines from line 1, ..." for what another
// program changed in re-saving the log.
void Resave(std::string& out, const char* heading, const Resaved& lines, const char* what) {
  // Besides keeping the report short, this guards the reading of Places[0] below.
  if (lines.Count == 0) return;
  out += std::string(heading) + Decimal(lines.Count) + (lines.Count == 1 ? " line" : " lines") + " from line " +
         Decimal(lines.Places[0]) + ", " + what +
         ": another program re-saved the file; the lines are read all the same\n";
}

// "  ... and 5 more" under a list that holds only the first places.
template <typename Place>
void More(std::string& out, const recording::FirstPlaces<Place>& places) {
  // With 12 found and 10 kept, this says "2 more"; when all were kept it writes nothing.
  if (places.Count > places.Kept()) out += "  ... and " + Decimal(places.Count - places.Kept()) + " more\n";
}

// "Channel 2: 1532 samples at the limits of ±5V (first at word 8812): ...",
// then the first places.
void AtLimits(std::string& out, const CheckResult& result, unsigned channel) {
  const recording::FirstPlaces<recording::WordPlace>& places = result.Tally.Channels[channel].AtLimits;
  // A channel with nothing at its limits writes nothing, so the caller can go through all channels
  // without a test.
  if (places.Count == 0) return;
  const auto& cal = result.Calibration;
  // Without a calibration the limits are named in counts. Position 0 is the widest range, so there
  // the advice to take a wider one is dropped.
  out += "  Channel " + Decimal(channel) + ": " + Decimal(places.Count) + (places.Count == 1 ? " sample" : " samples") +
         " at the limits of " +
         (cal ? std::string(cal->RangeLabel()) : std::string("the counts, -32768 and 32767")) + " (first at word " +
         Decimal(places.Places[0].Word) + "): the signal exceeded the range; " +
         (cal && cal->Position() == 0 ? "it is the widest there is\n" : "a wider range would have kept it\n");
  for (const recording::WordPlace& place : places) out += "    " + PlaceText(result, place) + "\n";
  // The same closing line as More writes, but indented by four to stand under this deeper list.
  if (places.Count > places.Kept()) out += "    ... and " + Decimal(places.Count - places.Kept()) + " more\n";
}

}  // namespace

std::string CheckReportText(const CheckResult& result) {
  const recording::TallyFacts& tally = result.Tally;
  std::string out;
  out += "File:      " + result.File + "\n";
  out += "Form:      " + std::string(format::FormName(result.Form)) +
         (result.FormFromName ? " (by its name)\n" : " (by its contents; the name does not say)\n");
  out += "Size:      " + Decimal(result.Bytes) + " bytes\n";
  out += "Words:     " + Decimal(tally.Words) + "\n";
  // Rate, range and start share this one origin, as a single flag tells where the settings came
  // from.
  const char* const by = result.SettingsFromRecord ? " (by its run record)" : " (by its name)";
  out += "Scans:     " + Decimal(tally.Scans);
  // Zero means that no scan width is known. The test also keeps the unsigned `ScanChannels - 1`
  // below from wrapping round; 4 channels read "0 to 3".
  if (tally.ScanChannels > 0) {
    out += " of " + Decimal(tally.ScanChannels) + (tally.ScanChannels == 1 ? " channel" : " channels") +
           " (0 to " + Decimal(tally.ScanChannels - 1) + (result.Record.Usable ? ", by its run record)" : ")");
    // The width printed before this is the run record's when there is a usable one; this adds the
    // width seen in the words themselves.
    if (result.ScansDisagree()) out += ", where the words scan " + Decimal(tally.ScanChannelsSeen);
  }
  out += "\n";
  if (result.Rate) {
    out += "Rate:      " + Shortest(*result.Rate) + " words/s" + by + "\n";
    // Empty when the rate is too small for the duration to be a number, which gets a line of its
    // own instead of a figure.
    const auto seconds = result.Seconds();
    out += seconds ? "Duration:  " + SecondsText(*seconds) + " s\n"
                   : std::string("Duration:  none: at that rate it is beyond any number of seconds\n");
  } else {
    out += "Rate:      not in its name; no duration\n";
  }
  if (const auto& cal = result.Calibration) {
    // Volts times 1e6 are microvolts: 0.0001525 V for one count is printed as 152.500.
    out += "Range:     " + std::string(cal->RangeLabel()) + by + ": full scale " + Shortest(cal->FullScale()) +
           " V, one count " + Fixed(cal->VoltsPerCount() * 1e6, 3) + " \u00B5V\n";
  } else {
    out += "Range:     not in its name; figures in counts only\n";
  }
  if (result.Start) {
    // A record's start is to the microsecond, a name's to the second.
    const std::string start =
        result.SettingsFromRecord ? format::ClockTime(*result.Start, 0, 6).value_or("") : result.Start->Text();
    out += "Started:   " + start + " local time" + by + "\n";
    if (const auto end = result.EndText()) out += "Ended:     " + *end + " local time\n";
  } else {
    out += "Started:   not in its name\n";
  }
  RecordFactsText(out, result);

  // The headings are spaced for the Column widths used below, 7, 11, 8, 8, 13 and 13; change both
  // together.
  out += "Channel      Count     Min     Max         Mean          RMS\n";
  for (unsigned c = 0; c < format::kChannels; ++c) {
    const recording::ChannelFigures& ch = tally.Channels[c];
    if (ch.Count == 0) continue;
    out += Column(Decimal(c), 7) + Column(Decimal(ch.Count), 11) + Column(Decimal(int{ch.Min}), 8) +
           Column(Decimal(int{ch.Max}), 8) + Column(Fixed(ch.Mean, 3), 13) + Column(Fixed(ch.Rms, 3), 13) + "\n";
  }
  // A second table with the same channels, written only when counts can be turned into volts. Its
  // widths are 7 and then 11 for each figure, as in the heading.
  if (const auto& cal = result.Calibration) {
    out += "Channel    Min (V)    Max (V)   Mean (V)    RMS (V)\n";
    for (unsigned c = 0; c < format::kChannels; ++c) {
      const recording::ChannelFigures& ch = tally.Channels[c];
      if (ch.Count == 0) continue;
      out += Column(Decimal(c), 7);
      // The casts give the list's four items one type, which a braced list in a range-for needs.
      for (const double counts : {static_cast<double>(ch.Min), static_cast<double>(ch.Max), ch.Mean, ch.Rms}) {
        out += Column(Fixed(cal->Volts(counts), 6), 11);
      }
      out += "\n";
    }
  }
  const std::uint64_t atLimits = result.SamplesAtLimits();
  out += "Clipping:  " +
         (atLimits == 0 ? std::string("none")
                        : Decimal(atLimits) + (atLimits == 1 ? " sample" : " samples") +
                              " at the limits of the range (a warning; the recording may be sound all the same)") +
         "\n";
  for (unsigned c = 0; c < format::kChannels; ++c) AtLimits(out, result, c);

  out += "Invalid words: " + Decimal(tally.Invalid.Count) + "\n";
  for (const recording::WordPlace& place : tally.Invalid) out += "  " + PlaceText(result, place) + "\n";
  More(out, tally.Invalid);

  out += "Breaks in the channel sequence: " + Decimal(tally.Breaks.Count) + "\n";
  for (const recording::ChannelBreak& found : tally.Breaks) {
    out += "  " + PlaceText(result, found.Place) + ": channel " + Decimal(found.Channel) + " after channel " +
           Decimal(found.After) + ", " + Decimal(found.Expected) + " expected\n";
    // The row where a break shows need not be where it happened, so the earliest possible place is
    // given as well.
    if (found.PlaceUnsure()) {
      out += "    seen there; it may lie anywhere from " + PlaceText(result, found.Earliest) +
             " on, as the rows keep their values in channel order, not in the order they came\n";
    }
  }
  More(out, tally.Breaks);
  // CheckRecording fills this in only while reading text forms, so a Raw file has no such line.
  if (const auto& start = result.MidScanStart) {
    out += "Start:     taken as mid-scan at channel " + Decimal(start->Channel) + ": the rows before " +
           PlaceText(result, start->ToldBy) +
           " hold whole scans, whose order the rows do not keep, and the row there says where they started;"
           " a break among them would look the same\n";
  }

  // Text forms are read in words of one byte, so a partial last word can arise only for Raw.
  if (result.IsText()) {
    out += "Lines that do not parse: " + Decimal(result.BadLines.Count) + "\n";
    for (const LineDamage& bad : result.BadLines) out += "  line " + Decimal(bad.Line) + ": " + bad.Reason + "\n";
    More(out, result.BadLines);
    Resave(out, "Line ends: LF alone on ", result.LfLineEnds, "where the logger writes CR LF");
    Resave(out, "Quotes:    none on ", result.QuotesMissing, "where the logger puts double quotes");
  } else if (result.PartialWordBytes > 0) {
    // The leftover bytes are the last in the file: of 4006 bytes, 2 are left over, at byte 4004.
    out += "Partial last word: " + Decimal(result.PartialWordBytes) + " bytes at byte " +
           Decimal(result.Bytes - result.PartialWordBytes) + ", not read as data\n";
  }

  if (result.ZeroTailBytes > 0) {
    // The zero tail lies before any partial word, so both are taken off the size. For 4006 bytes
    // with 2 left over and a tail of 400, it starts at byte 3604 and is reported as 100 zero
    // words.
    const std::uint64_t from = result.Bytes - result.PartialWordBytes - result.ZeroTailBytes;
    out += "Zero tail: " +
           (result.IsText() ? Decimal(result.ZeroTailBytes) + " NUL bytes at the end"
                            : Decimal(result.ZeroTailBytes / 4) + " zero words at the end") +
           " (what a power cut can leave), from byte " + Decimal(from) + ", not read as data\n";
  }
  RecordFindingText(out, result);
  if (const char* reason = result.NothingRecorded()) out += "Nothing recorded: " + std::string(reason) + "\n";

  // Stays the last line of the report, as CheckReport.h promises.
  out += result.Sound() ? "Sound: yes\n" : "Sound: no\n";
  return out;
}

}  // namespace logconvert
