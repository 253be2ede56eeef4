/*
 * Settles which form a file is read as from its name and its first bytes, and words the forms for
 * messages. SettleForm lets the name decide and falls back on the header; ALog and QuotedEnding
 * supply the text when the two disagree.
 */
#include "recording/FormOfFile.h"

#include "logging/LogFormat.h"

namespace recording {

namespace {

std::string QuotedEnding(RecordingForm form) {
  return "\"" + std::string(logging::ExtensionText(LogFormatCode(form))) + "\"";
}

}  // namespace

std::string ALog(RecordingForm form) {
  return (form == RecordingForm::AllChannels ? "an " : "a ") + std::string(FormName(form)) + " log";
}

std::string QuotedEndings() {
  std::string endings;
  for (auto form : {RecordingForm::Raw, RecordingForm::SingleSample, RecordingForm::AllChannels,
                    RecordingForm::ClearAll}) {
    if (!endings.empty()) endings += ", ";
    endings += QuotedEnding(form);
  }
  return endings;
}

FormOfFile SettleForm(std::string_view fileName, std::string_view start) {
  FormOfFile settled;
  const auto named = FormFromFileName(fileName);
  const auto held = TextFormFromHeader(start);
  if (!named) {
    settled.FromName = false;
    // With neither a known name nor a text header, the file is taken as Raw.
    settled.Form = held.value_or(RecordingForm::Raw);
    return settled;
  }
  settled.Form = *named;
  // The name's form stands even here; the disagreement is only reported in Conflict.
  if (held && *held != *named) {
    settled.Conflict = "It is named as " + ALog(*named) + " (its name ends in " + QuotedEnding(*named) +
                       ") but holds the header of " + ALog(*held) + ".";
  }
  return settled;
}

}  // namespace recording
