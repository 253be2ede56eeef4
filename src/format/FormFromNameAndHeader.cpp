/*
 * Recognises a recording's log form from two separate clues, its name's ending and its first line,
 * trying the forms in kLogForms order. Neither function touches a file: both work on text handed
 * to them.
 */
#include "format/FormFromNameAndHeader.h"

#include "format/LogFormat.h"

namespace format {

std::optional<std::uint8_t> FormFromFileName(std::string_view fileName) {
  for (std::uint8_t form : kLogForms) {
    if (fileName.ends_with(ExtensionText(form))) return form;
  }
  return std::nullopt;
}

std::optional<HeaderMatch> MatchHeaderLine(std::string_view line) {
  HeaderMatch match;
  match.LfLineEnd = !line.ends_with('\r');
  if (!match.LfLineEnd) line.remove_suffix(1);
  for (std::uint8_t form : kLogForms) {
    std::string_view header = HeaderLine(form);
    // Raw has no header, and cutting two characters off an empty view would be undefined.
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

std::optional<HeaderMatch> MatchHeader(std::string_view contents) {
  const auto end = contents.find('\n');
  // Without an LF the first line may be cut short, so it is not compared.
  if (end == std::string_view::npos) return std::nullopt;
  return MatchHeaderLine(contents.substr(0, end));
}

}  // namespace format
