#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "recording/Sample.h"

namespace recording {

// The samples that one text line holds: one word for Single Sample and
// Clear All, up to eight (a scan row) or one invalid word for All Channels.
struct LineSamples {
  std::array<Sample, kChannels> Items{};
  unsigned Count = 0;
};

// Each parser takes one line without its CR LF and checks it strictly
// against the form the logger writes (field counts, digits, the fields that
// repeat the raw word agree with it, line numbers run on), since a file is
// never trusted. Returns nullptr and fills `out`, or says what is wrong.
const char* ParseSingleSampleLine(std::string_view line, LineSamples& out);
// `lineNumber`: the number this line must carry (the Clear All counter).
const char* ParseClearAllLine(std::string_view line, std::uint32_t lineNumber, LineSamples& out);
// `rowNumber`: the number this row or INVALID line must carry.
const char* ParseAllChannelsLine(std::string_view line, std::int32_t rowNumber, LineSamples& out);

// The number that a Clear All line or an All Channels line begins with,
// read as the parsers read it; empty when it begins with none. Lets a
// reader that goes on past a damaged or missing line pick up the numbering
// again instead of failing every line after it.
std::optional<std::uint32_t> ClearAllLineNumber(std::string_view line);
std::optional<std::int32_t> AllChannelsRowNumber(std::string_view line);

}  // namespace recording
