#include "TextLineCheck.h"

namespace logconvert {

TextLineCheck::TextLineCheck(std::uint8_t form, recording::RecordingTally& tally, CheckResult& result)
    : form_(form), tally_(tally), result_(result), order_(tally) {}

void TextLineCheck::Damaged(const char* reason) {
  result_.BadLines.Note(LineDamage{++line_, reason});
  recent_.Lose();
}

void TextLineCheck::Line(std::string_view line) {
  const std::string_view withCr = line;
  const bool cr = line.ends_with('\r');
  if (cr) line.remove_suffix(1);
  ++line_;
  if (line_ == 1) lfFile_ = !cr;
  if (!cr && lfFile_) result_.LfLineEnds.Note(line_);
  // A line without its CR still counts for the numbering of the next.
  const bool whole = cr || lfFile_;
  const char* problem = line_ == 1 ? HeaderLine(withCr) : DataLine(line, whole);
  if (problem == nullptr && !whole) problem = "the line does not end in CR LF";
  if (problem != nullptr) result_.BadLines.Note(LineDamage{line_, problem});
}

const char* TextLineCheck::HeaderLine(std::string_view lineWithCr) {
  const auto header = format::MatchHeaderLine(lineWithCr);
  if (!header || header->Form != form_) return "not the header line of its form";
  if (header->QuotesMissing) result_.QuotesMissing.Note(line_);
  return nullptr;
}

const char* TextLineCheck::DataLine(std::string_view line, bool take) {
  format::LineSamples samples;
  const char* problem = nullptr;
  std::uint32_t carried = nextNumber_;
  switch (form_) {
    case format::lfSingleSample:
      problem = format::ParseSingleSampleLine(line, recent_, samples);
      break;
    case format::lfClearAll:
      problem = format::ParseClearAllLine(line, nextNumber_, recent_, samples);
      carried = format::ClearAllLineNumber(line).value_or(nextNumber_);
      break;
    case format::lfAllChannels:
      problem = format::ParseAllChannelsLine(line, static_cast<std::int32_t>(nextNumber_), samples);
      carried = static_cast<std::uint32_t>(
          format::AllChannelsRowNumber(line).value_or(static_cast<std::int32_t>(nextNumber_)));
      break;
    case format::lfRaw:
      return "not a text form";
  }
  // Both counters wrap after 32 bits, as the logger's does.
  nextNumber_ = carried + 1;
  // Read all the same, and said once for the file.
  const bool unquoted = problem == format::kQuotesMissing;
  if (unquoted) problem = nullptr;
  if (problem != nullptr || !take) {
    recent_.Lose();
    return problem;
  }
  if (unquoted) result_.QuotesMissing.Note(line_);
  if (form_ != format::lfAllChannels) {
    recent_.Take(samples.Items[0]);
    tally_.Add(samples.Items[0], line_);
  } else if (samples.Items[0].Invalid) {
    order_.Invalid(line_);
  } else {
    order_.Row(samples, line_);
  }
  return nullptr;
}

}  // namespace logconvert
