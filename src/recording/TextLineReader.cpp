#include "recording/TextLineReader.h"

#include "format/FormFromNameAndHeader.h"
#include "format/LogFormat.h"

namespace recording {

const LineRead& TextLineReader::Damaged(const char* reason) {
  read_ = LineRead{};
  read_.Number = ++here_.Line;
  read_.Damage = reason;
  here_.Recent.Lose();
  return read_;
}

const LineRead& TextLineReader::Line(std::string_view line) {
  read_ = LineRead{};
  const std::string_view withCr = line;
  const bool cr = line.ends_with('\r');
  if (cr) line.remove_suffix(1);
  read_.Number = ++here_.Line;
  read_.Header = here_.Line == 1;
  if (read_.Header) here_.LfFile = !cr;
  read_.LfEnd = !cr && here_.LfFile;
  // A line without its CR still counts for the numbering of the next.
  const bool whole = cr || here_.LfFile;
  const char* damage = read_.Header ? HeaderLine(withCr) : DataLine(line, whole);
  if (damage == nullptr && !whole) damage = "the line does not end in CR LF";
  read_.Damage = damage;
  return read_;
}

const char* TextLineReader::HeaderLine(std::string_view lineWithCr) {
  const auto header = format::MatchHeaderLine(lineWithCr);
  if (!header || header->Form != form_) return "not the header line of its form";
  read_.QuotesMissing = header->QuotesMissing;
  return nullptr;
}

const char* TextLineReader::DataLine(std::string_view line, bool whole) {
  format::LineSamples& samples = read_.Samples;
  const char* damage = nullptr;
  std::uint32_t carried = here_.NextNumber;
  switch (form_) {
    case format::lfSingleSample:
      damage = format::ParseSingleSampleLine(line, here_.Recent, samples);
      break;
    case format::lfClearAll:
      damage = format::ParseClearAllLine(line, here_.NextNumber, here_.Recent, samples);
      carried = format::ClearAllLineNumber(line).value_or(here_.NextNumber);
      break;
    case format::lfAllChannels:
      damage = format::ParseAllChannelsLine(line, static_cast<std::int32_t>(here_.NextNumber), samples);
      carried = static_cast<std::uint32_t>(
          format::AllChannelsRowNumber(line).value_or(static_cast<std::int32_t>(here_.NextNumber)));
      break;
    default:
      return "not a text form";
  }
  // Set for a damaged line too: when 7 is due and the line carries 9, this line fails but 10 is
  // due next. Being unsigned, 4294967295 is followed by 0.
  here_.NextNumber = carried + 1;
  // Matched by address, not by text.
  const bool unquoted = damage == format::kQuotesMissing;
  if (unquoted) damage = nullptr;
  // A line lacking its CR may have parsed well, so damage can be null here; Line then gives the
  // reason.
  if (damage != nullptr || !whole) {
    here_.Recent.Lose();
    samples = format::LineSamples{};
    return damage;
  }
  read_.QuotesMissing = unquoted;
  // An All Channels row holds no field that the words before decide.
  if (form_ != format::lfAllChannels) here_.Recent.Take(samples.Items[0]);
  return nullptr;
}

}  // namespace recording
