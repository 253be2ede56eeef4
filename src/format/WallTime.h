#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/LogFileName.h"

namespace format {

// One reading of the system clock with the local zone's offset from UTC at
// that instant (platform::ReadWallClock gives the two numbers), told in
// local or UTC time by the calendar alone, without asking the system.
// Defined for the years the standard calendar holds (-32767 to 32767).
struct WallTime {
  // Since 1970-01-01 00:00:00 UTC; negative before.
  std::int64_t UnixMicroseconds = 0;
  // Local time less UTC: 3600 for +01:00, -12600 for -03:30.
  std::int32_t UtcOffsetSeconds = 0;

  // The calendar's fields in the local zone, to the microsecond.
  LocalTime Local() const;
  // "2024-01-02T03:04:05.123456+01:00": the local time with its offset
  // ("+00:00" for UTC; seconds too, "+00:19:32", for an offset that has
  // them, as some zones had before 1900).
  std::string Iso8601Local() const;
  // "2024-01-02T02:04:05.123456Z".
  std::string Iso8601Utc() const;
  // This time `microseconds` later (earlier for a negative count), in the
  // same offset: a change of summer time in between is not known here.
  WallTime Plus(std::int64_t microseconds) const;

  friend bool operator==(const WallTime&, const WallTime&) = default;
};

// A recording's start in ISO 8601: "2024-01-02T03:04:05.123456+01:00"
// with its offset from UTC when that is known (a run record's); without it
// the local time alone, "2024-01-02T03:04:05" (a name's start, to the
// second), its microseconds where it has them.
std::string Iso8601Start(const LocalTime& start, std::optional<std::int32_t> utcOffsetSeconds);
// The same start in UTC, "2024-01-02T02:04:05.123456Z".
std::string Iso8601StartUtc(const LocalTime& start, std::int32_t utcOffsetSeconds);

}  // namespace format
