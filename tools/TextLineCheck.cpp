#include "TextLineCheck.h"

#include "logging/LogFormat.h"
#include "recording/TextLineParsers.h"

namespace logconvert {

TextLineCheck::TextLineCheck(recording::RecordingForm form, recording::RecordingTally& tally,
                             recording::FirstPlaces<LineDamage>& badLines)
    : form_(form), tally_(tally), badLines_(badLines) {}

void TextLineCheck::Damaged(const char* reason) { badLines_.Note(LineDamage{++line_, reason}); }

void TextLineCheck::Line(std::string_view line) {
  const bool crLf = line.ends_with('\r');
  if (crLf) line.remove_suffix(1);
  // A line without its CR still counts for the numbering of the next.
  const char* problem = line_ == 0 ? HeaderLine(line) : DataLine(line, crLf);
  if (problem == nullptr && !crLf) problem = "the line does not end in CR LF";
  ++line_;
  if (problem != nullptr) badLines_.Note(LineDamage{line_, problem});
}

const char* TextLineCheck::HeaderLine(std::string_view line) const {
  std::string_view header = logging::HeaderLine(recording::LogFormatCode(form_));
  header.remove_suffix(2);  // its CR LF
  return line == header ? nullptr : "not the header line of its form";
}

void TextLineCheck::TakeRow(const recording::LineSamples& row) {
  // The row's first value in scan order: the first channel above the one
  // before the row; from channel 0 on when there is none.
  const int before = tally_.LastChannel();
  unsigned first = 0;
  while (first < row.Count && static_cast<int>(row.Items[first].Channel) <= before) ++first;
  for (unsigned i = 0; i < row.Count; ++i) tally_.Add(row.Items[(first + i) % row.Count], line_ + 1);
}

const char* TextLineCheck::DataLine(std::string_view line, bool take) {
  recording::LineSamples samples;
  const char* problem = nullptr;
  std::uint32_t carried = nextNumber_;
  switch (form_) {
    case recording::RecordingForm::SingleSample:
      problem = recording::ParseSingleSampleLine(line, samples);
      break;
    case recording::RecordingForm::ClearAll:
      problem = recording::ParseClearAllLine(line, nextNumber_, samples);
      carried = recording::ClearAllLineNumber(line).value_or(nextNumber_);
      break;
    case recording::RecordingForm::AllChannels:
      problem = recording::ParseAllChannelsLine(line, static_cast<std::int32_t>(nextNumber_), samples);
      carried = static_cast<std::uint32_t>(
          recording::AllChannelsRowNumber(line).value_or(static_cast<std::int32_t>(nextNumber_)));
      break;
    case recording::RecordingForm::Raw:
      return "not a text form";
  }
  // Both counters wrap after 32 bits, as the logger's does.
  nextNumber_ = carried + 1;
  if (problem != nullptr || !take) return problem;
  if (form_ == recording::RecordingForm::AllChannels) {
    TakeRow(samples);
  } else {
    tally_.Add(samples.Items[0], line_ + 1);
  }
  return nullptr;
}

}  // namespace logconvert
