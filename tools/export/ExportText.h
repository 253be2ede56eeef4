#pragma once

#include <string>
#include <string_view>

#include "recording/ScanGrid.h"

namespace logconvert {

// Texts the exports write into their files, the same on every system and
// in any locale.

// The shortest decimal that reads back as `value` ("1000.5", "0.000152587890625").
std::string NumberText(double value);
// The range in ASCII: "±5V" as "+-5V".
std::string AsciiRange(std::string_view range);
// "2024-01-02T03:04:05.123456+01:00", without the offset where it is not
// known, to the second from a name; "unknown" without a start.
std::string StartText(const recording::GridSettings& settings);

}  // namespace logconvert
