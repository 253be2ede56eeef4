/*
 * Ties each recording form to its logger format code and display name, and recognises a form from
 * a file name's ending or from the first line of its contents. Both lookups try the forms in one
 * fixed order and take the first match, getting the expected text through the form's format code.
 */
#include "recording/RecordingForm.h"

#include <array>

#include "logging/LogFormat.h"

namespace recording {

namespace {

// A form left out here is never recognised by name or header, even if the switches below handle
// it.
constexpr std::array kForms = {RecordingForm::Raw, RecordingForm::SingleSample,
                               RecordingForm::AllChannels, RecordingForm::ClearAll};

}  // namespace

std::uint8_t LogFormatCode(RecordingForm form) {
  switch (form) {
    case RecordingForm::Raw: return logging::lfRaw;
    case RecordingForm::SingleSample: return logging::lfSingleSample;
    case RecordingForm::AllChannels: return logging::lfAllChannels;
    case RecordingForm::ClearAll: return logging::lfClearAll;
  }
  return logging::lfNone;
}

std::string_view FormName(RecordingForm form) {
  switch (form) {
    case RecordingForm::Raw: return "Raw";
    case RecordingForm::SingleSample: return "Single Sample";
    case RecordingForm::AllChannels: return "All Channels";
    case RecordingForm::ClearAll: return "Clear All";
  }
  return "?";
}

std::optional<RecordingForm> FormFromFileName(std::string_view fileName) {
  for (RecordingForm form : kForms) {
    if (fileName.ends_with(logging::ExtensionText(LogFormatCode(form)))) return form;
  }
  return std::nullopt;
}

// Expects the line without its LF but with any CR still on it, since that CR decides LfLineEnd.
std::optional<HeaderMatch> MatchHeaderLine(std::string_view line) {
  HeaderMatch match;
  match.LfLineEnd = !line.ends_with('\r');
  if (!match.LfLineEnd) line.remove_suffix(1);
  for (RecordingForm form : kForms) {
    std::string_view header = logging::HeaderLine(LogFormatCode(form));
    // Must come before the trim: removing two characters from an empty view is undefined.
    if (header.empty()) continue;
    header.remove_suffix(2);  // its CR LF
    match.Form = form;
    if (line == header) return match;
    std::string unquoted;
    for (const char c : header) {
      if (c != '"') unquoted += c;
    }
    if (unquoted.size() != header.size() && line == unquoted) {
      match.QuotesMissing = true;
      return match;
    }
  }
  return std::nullopt;
}

// Contents without an LF give no match, even if they hold a whole header.
std::optional<HeaderMatch> MatchHeader(std::string_view contents) {
  const auto end = contents.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  return MatchHeaderLine(contents.substr(0, end));
}

std::optional<RecordingForm> TextFormFromHeader(std::string_view contents) {
  const auto match = MatchHeader(contents);
  if (!match || !match->AsWritten()) return std::nullopt;
  return match->Form;
}

}  // namespace recording
