#include "recording/RecordingForm.h"

#include <array>

#include "logging/LogFormat.h"

namespace recording {

namespace {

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

std::optional<RecordingForm> TextFormFromHeader(std::string_view contents) {
  for (RecordingForm form : kForms) {
    const std::string_view header = logging::HeaderLine(LogFormatCode(form));
    if (!header.empty() && contents.starts_with(header)) return form;
  }
  return std::nullopt;
}

}  // namespace recording
