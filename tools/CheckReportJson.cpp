/*
 * Builds the one-line JSON form of a check's result by appending to a single string from front to
 * back. CheckReportJson writes its members in a fixed order, and small helpers return the text of
 * places and lists of findings for it to splice in. What cannot be worked out is written as null,
 * not left out, so a script finds the same top-level keys for every recording. Texts pass through
 * JsonString, whose result is valid JSON and valid UTF-8 whatever bytes a file name holds.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "CheckResult.h"
#include "RecordReport.h"
#include "TextNumbers.h"

namespace logconvert {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  // `text` must not be empty, as the lead byte is read unchecked; JsonString calls this only while
  // bytes remain.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // The bounds test comes first, so a sequence cut off at the end of the text fails here instead
  // of being read past its end.
  const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0u) == 0x80u; };
  const std::uint8_t lead = byte(0);
  // C0 and C1 are left out because they could only spell characters below U+0080, which take one
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) > 0x9F) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  // Reached by a stray continuation byte, by C0 and C1 and by F5 and above, none of which can
  // start a character. ASCII lands here too, but JsonString deals with it before asking.
  return 0;
}

// {"word":11,"byte":44} or {"word":11,"line":14}
std::string PlaceMembers(const CheckResult& result, const recording::WordPlace& place) {
  return "\"word\":" + Decimal(place.Word) + (result.IsText() ? ",\"line\":" : ",\"byte\":") + Decimal(place.Where);
}

template <typename Place, typename Members>
std::string Findings(const recording::FirstPlaces<Place>& places, Members members) {
  // `Count` covers the places found, the loop only those kept, so "count" can exceed the length of
  // "first".
  std::string out;
  for (const Place& place : places) out += (out.empty() ? "{" : ",{") + members(place) + "}";
  return "{\"count\":" + Decimal(places.Count) + ",\"first\":[" + out + "]}";
}

// {"count":3,"first_line":1}, or {"count":0,"first_line":null}
std::string ResavedMembers(const Resaved& lines) {
  return "{\"count\":" + Decimal(lines.Count) +
         ",\"first_line\":" + (lines.Count > 0 ? Decimal(lines.Places[0]) : std::string("null")) + "}";
}

}  // namespace

std::string CheckReportJson(const CheckResult& result) {
  const recording::TallyFacts& tally = result.Tally;
  std::string out = "{";
  // The only member without a leading comma, so it has to stay first.
  out += "\"file\":" + JsonString(result.File);
  out += ",\"form\":" + JsonString(format::FormName(result.Form));
  out += ",\"form_by_name\":" + std::string(result.FormFromName ? "true" : "false");
  out += ",\"bytes\":" + Decimal(result.Bytes);
  out += ",\"words\":" + Decimal(tally.Words);
  out += ",\"scans\":" + Decimal(tally.Scans);
  out += ",\"scan_channels\":" + Decimal(tally.ScanChannels);
  // Can be empty even when there is a rate, so "duration" may be null beside a number in "rate".
  const auto seconds = result.Seconds();
  out += ",\"rate\":" + (result.Rate ? Shortest(*result.Rate) : "null");
  out += ",\"duration\":" + (seconds ? Shortest(*seconds) : "null");
  const auto& cal = result.Calibration;
  out += ",\"range\":" + (cal ? JsonString(cal->RangeLabel()) : "null");
  out += ",\"full_scale\":" + (cal ? Shortest(cal->FullScale()) : "null");
  const auto end = result.EndText();
  out += ",\"start\":" + (result.Start ? JsonString(result.Start->Text()) : "null");
  out += ",\"end\":" + (end ? JsonString(*end) : "null");

  out += ",\"channels\":[";
  for (unsigned c = 0; c < format::kChannels; ++c) {
    const recording::ChannelFigures& ch = tally.Channels[c];
    // Channels without samples are left out, so a reader must go by "channel" and not by the
    // position in the array: samples on 0 and 2 alone give two entries.
    if (ch.Count == 0) continue;
    // The bracket is the last character only before the first entry; later ones follow a closing
    // brace and need the comma.
    out += out.back() == '[' ? "{" : ",{";
    out += "\"channel\":" + Decimal(c) + ",\"count\":" + Decimal(ch.Count) + ",\"min\":" + Decimal(int{ch.Min}) +
           ",\"max\":" + Decimal(int{ch.Max}) + ",\"mean\":" + Shortest(ch.Mean) + ",\"rms\":" + Shortest(ch.Rms);
    const auto volts = [&](double counts) { return cal ? Shortest(cal->Volts(counts)) : std::string("null"); };
    out += ",\"min_volts\":" + volts(ch.Min) + ",\"max_volts\":" + volts(ch.Max) + ",\"mean_volts\":" +
           volts(ch.Mean) + ",\"rms_volts\":" + volts(ch.Rms);
    out += ",\"at_limits\":" +
           Findings(ch.AtLimits, [&](const recording::WordPlace& place) { return PlaceMembers(result, place); }) + "}";
  }
  out += "]";

  out += ",\"samples_at_limits\":" + Decimal(result.SamplesAtLimits());
  out += ",\"invalid_words\":" +
         Findings(tally.Invalid, [&](const recording::WordPlace& place) { return PlaceMembers(result, place); });
  out += ",\"breaks\":" + Findings(tally.Breaks, [&](const recording::ChannelBreak& found) {
           return PlaceMembers(result, found.Place) + ",\"channel\":" + Decimal(found.Channel) +
                  ",\"after\":" + Decimal(found.After) + ",\"expected\":" + Decimal(found.Expected) +
                  ",\"earliest\":" +
                  (found.PlaceUnsure() ? "{" + PlaceMembers(result, found.Earliest) + "}" : std::string("null"));
         });
  out += ",\"unparsed_lines\":" + Findings(result.BadLines, [](const LineDamage& bad) {
           return "\"line\":" + Decimal(bad.Line) + ",\"reason\":" + JsonString(bad.Reason);
         });
  out += ",\"lf_line_ends\":" + ResavedMembers(result.LfLineEnds);
  out += ",\"quotes_missing\":" + ResavedMembers(result.QuotesMissing);
  out += ",\"mid_scan_start\":";
  if (const auto& start = result.MidScanStart) {
    out += "{\"channel\":" + Decimal(start->Channel) + "," + PlaceMembers(result, start->ToldBy) + "}";
  } else {
    out += "null";
  }
  out += ",\"partial_word_bytes\":" + Decimal(result.PartialWordBytes);
  out += ",\"zero_tail_bytes\":" + Decimal(result.ZeroTailBytes);
  // Fixed words instead of the reason's own text, so scripts can compare them. NothingRecorded()
  // decides whether there is a reason at all; OnlyZeros then picks which.
  out += ",\"nothing_recorded\":" +
         std::string(result.NothingRecorded() == nullptr ? "null"
                     : result.OnlyZeros                 ? "\"only zeros\""
                                                        : "\"no samples\"");
  out += ",\"record\":" + RecordJson(result);
  out += ",\"sound\":" + std::string(result.Sound() ? "true" : "false");
  return out + "}\n";
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  while (!text.empty()) {
    const auto c = static_cast<std::uint8_t>(text[0]);
    // One byte is taken unless a whole sequence was recognised, so after a bad byte the reading
    // resumes at the very next one. A lone E2 82 at the end gives two replacement characters.
    std::size_t taken = 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xFu];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8Length(text); length > 0) {
      out += text.substr(0, length);
      taken = length;
    } else {
      out += "\\uFFFD";  // the replacement character
    }
    text.remove_prefix(taken);
  }
  return out + "\"";
}

}  // namespace logconvert
