#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/LogFileName.h"

namespace logconvert {

// A recording's start in ISO 8601, as the exports write it.
// Local: "2024-01-02T03:04:05.123456+01:00" with the offset from UTC when
// it is known (the run record's), else "2024-01-02T03:04:05" (a name's
// start, to the second; its microseconds where it has them).
std::string LocalStartText(const format::LocalTime& start, std::optional<std::int32_t> utcOffsetSeconds);
// UTC: "2024-01-02T02:04:05.123456Z", from the local start and its offset.
std::string UtcStartText(const format::LocalTime& start, std::int32_t utcOffsetSeconds);

}  // namespace logconvert
