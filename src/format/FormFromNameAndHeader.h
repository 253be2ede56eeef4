#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/LogFormat.h"

namespace format {

// The form (a format code) that a file's name claims by its ending, if any.
std::optional<std::uint8_t> FormFromFileName(std::string_view fileName);

// A text form's header line as the logger writes it, or as another program
// re-saved it: with LF alone for the logger's CR LF, and without the double
// quotes (Single Sample's and All Channels' header have them), as a
// spreadsheet writes a CSV file back.
struct HeaderMatch {
  std::uint8_t Form = lfSingleSample;
  bool LfLineEnd = false;
  bool QuotesMissing = false;
};

// The header `line` is, if any: the line with its LF removed and its CR, if
// any, kept.
std::optional<HeaderMatch> MatchHeaderLine(std::string_view line);

// The header that `contents` begins with, if any, its line end included:
// what a file holds when its name does not say or says otherwise.
std::optional<HeaderMatch> MatchHeader(std::string_view contents);

}  // namespace format
