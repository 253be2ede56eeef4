/*
 * Settles which form a recording is read as and words the message for a name and header that
 * disagree. The name's ending wins; the header decides only when the name has no known ending, and
 * otherwise serves to reveal a conflict.
 */
#include "format/FormOfFile.h"

#include "format/LogFormat.h"

namespace format {

namespace {

std::string QuotedEnding(std::uint8_t form) {
  return "\"" + std::string(ExtensionText(form)) + "\"";
}

}  // namespace

std::string ALog(std::uint8_t form) {
  return (form == lfAllChannels ? "an " : "a ") + std::string(FormName(form)) + " log";
}

std::string QuotedEndings() {
  std::string endings;
  for (const std::uint8_t form : kLogForms) {
    if (!endings.empty()) endings += ", ";
    endings += QuotedEnding(form);
  }
  return endings;
}

FormOfFile SettleForm(std::string_view fileName, std::string_view start) {
  const auto named = FormFromFileName(fileName);
  const auto header = MatchHeader(start);
  const std::optional<std::uint8_t> held = header ? std::optional(header->Form) : std::nullopt;
  if (!named) return {held.value_or(lfRaw), false, std::nullopt};
  // A name ending in " Raw.bin" over a Clear All header gives Form lfRaw and HeldForm lfClearAll;
  // agreement or no header leaves HeldForm empty.
  return {*named, true, held && *held != *named ? held : std::nullopt};
}

std::string FormOfFile::ConflictText() const {
  if (!HeldForm) return {};
  return "named as " + ALog(Form) + " (its name ends in " + QuotedEnding(Form) + ") but holds the header of " +
         ALog(*HeldForm);
}

}  // namespace format
