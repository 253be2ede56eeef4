#include "export/EdfHeader.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "export/ExportText.h"
#include "format/Calibration.h"

namespace logconvert {

namespace {

constexpr std::size_t kFieldWidth = 8;
constexpr std::array<std::string_view, 12> kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// `text` in a field of `width`, padded with spaces (cut where longer).
void Field(std::vector<std::uint8_t>& header, std::string_view text, std::size_t width) {
  const std::size_t taken = std::min(text.size(), width);
  header.insert(header.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(taken));
  header.insert(header.end(), width - taken, ' ');
}

std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// A subfield of an identification field: printable US-ASCII with no
// space (the fields' separator): a space becomes '_', as does each
// character beyond US-ASCII (one for its whole UTF-8 sequence).
std::string Subfield(std::string_view text) {
  std::string subfield;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xC0) continue;  // the rest of a UTF-8 sequence
    subfield += byte > ' ' && byte < 0x7F ? c : '_';
  }
  return subfield;
}

// "UTC+01:00", "UTC-03:30", with the seconds where the offset has them.
std::string UtcOffsetText(std::int32_t seconds) {
  const std::int32_t magnitude = std::abs(seconds);
  std::string text = std::string("UTC") + (seconds < 0 ? "-" : "+") + TwoDigits(magnitude / 3600) + ":" +
                     TwoDigits(magnitude / 60 % 60);
  if (magnitude % 60 != 0) text += ":" + TwoDigits(magnitude % 60);
  return text;
}

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

}  // namespace

std::string PhysicalLimitField(double value) {
  for (int decimals = 7; decimals >= 0; --decimals) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc() || static_cast<std::size_t>(end - text) > kFieldWidth) continue;
    std::string field(text, end);
    if (decimals > 0) {
      while (field.back() == '0') field.pop_back();
      if (field.back() == '.') field.pop_back();
    }
    return field;
  }
  return "";
}

std::string RecordCountField(std::uint64_t records) {
  std::string field = Decimal(records);
  field.resize(kFieldWidth, ' ');
  return field;
}

std::vector<std::uint8_t> EdfHeader(const recording::GridSettings& settings, const EdfRecordDuration& duration,
                                    std::size_t annotationBytes, const std::function<void(std::string)>& note) {
  const unsigned signals = settings.Channels + 1;
  std::vector<std::uint8_t> header;
  header.reserve(256 * (signals + 1));

  // The start: the date in the recording field, and its second in the
  // startdate and starttime fields (the fraction is the first record's
  // time-keeping annotation's).
  std::string startdate = "Startdate X";
  std::string dateField = "01.01.85";
  std::string timeField = "00.00.00";
  if (const auto& start = settings.LocalStart) {
    startdate = "Startdate " + TwoDigits(start->Day) + "-" + std::string(kMonths[static_cast<std::size_t>(start->Month - 1)]) + "-" +
                std::to_string(start->Year);
    // Two digits serve 1985 to 2084; other years are "yy", and only the
    // recording field tells them.
    const bool datable = start->Year >= 1985 && start->Year <= 2084;
    dateField = TwoDigits(start->Day) + "." + TwoDigits(start->Month) + "." +
                (datable ? TwoDigits(start->Year % 100) : std::string("yy"));
    if (!datable) note("the EDF+ header's start date cannot hold the year " + std::to_string(start->Year) +
                       ": its recording field gives the date");
    timeField = TwoDigits(start->Hour) + "." + TwoDigits(start->Minute) + "." + TwoDigits(start->Second);
  } else {
    note("no start time is known: the EDF+ header gives 01.01.85 00.00.00");
  }

  // The source's name and the offset after the fixed subfields; the name is
  // cut where the field's 80 characters would not hold both.
  std::string recording = startdate + " X X X";
  const std::string offset = settings.UtcOffsetSeconds ? " " + UtcOffsetText(*settings.UtcOffsetSeconds) : "";
  if (!settings.SourceFile.empty()) {
    const std::string source = Subfield(settings.SourceFile);
    recording += " " + source.substr(0, 80 > recording.size() + 1 + offset.size()
                                            ? 80 - recording.size() - 1 - offset.size()
                                            : 0);
  }
  recording += offset;

  Field(header, "0", 8);
  Field(header, "X X X X", 80);
  Field(header, recording, 80);
  Field(header, dateField, 8);
  Field(header, timeField, 8);
  Field(header, Decimal(256 * (signals + 1)), 8);
  Field(header, "EDF+C", 44);
  Field(header, "-1", 8);
  Field(header, duration.Text(), 8);
  Field(header, Decimal(signals), 4);

  const auto calibration = format::Calibration::ForRange(settings.RangeIndex);
  const double fullScale = calibration ? calibration->FullScale() : settings.FullScaleVolts;
  const auto unit = calibration ? calibration->ReadoutUnit() : format::Calibration::Unit{"V", 1.0, 0};
  const std::string transducer =
      Subfield(AsciiRange(settings.Range)) + (settings.Differential ? " differential" : " single-ended");
  const auto each = [&](std::string_view channelText, std::string_view annotationText, std::size_t width) {
    for (unsigned c = 0; c < settings.Channels; ++c) Field(header, channelText, width);
    Field(header, annotationText, width);
  };
  for (unsigned c = 0; c < settings.Channels; ++c) Field(header, "Ch" + Decimal(c), 16);
  Field(header, "EDF Annotations", 16);
  each(transducer, "", 80);
  each(unit.Name, "", 8);
  // -FS to FS less one count, so a count is FS / 32768 exactly, whatever
  // a reader rounds the limits to.
  each(PhysicalLimitField(-fullScale * unit.PerVolt), "-1", 8);
  each(PhysicalLimitField(fullScale * unit.PerVolt * 32767.0 / 32768.0), "1", 8);
  each("-32768", "-32768", 8);
  each("32767", "32767", 8);
  each("", "", 80);
  each(Decimal(duration.Samples()), Decimal(annotationBytes / 2), 8);
  each("", "", 32);
  return header;
}

}  // namespace logconvert
