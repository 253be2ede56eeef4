#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "viewer/Sample.h"

namespace viewer {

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

}  // namespace viewer
