#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recording {

// A time in UTC as the run record writes it, to the microsecond.
struct UtcTime {
  std::int64_t Microseconds = 0;  // since 1970-01-01T00:00:00Z

  // "2024-01-02T02:04:05.123456Z".
  std::string Text() const;
  friend auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

// A local clock reading with its offset from UTC, as the record's local
// start and end are written: the offset makes it one instant anywhere.
struct ZonedTime {
  std::int64_t LocalMicroseconds = 0;  // the local clock's reading, counted as if it were UTC
  std::int32_t OffsetMinutes = 0;      // local time less UTC

  UtcTime Utc() const { return {LocalMicroseconds - std::int64_t{OffsetMinutes} * 60'000'000}; }
  // "2024-01-02T03:04:05.123456+01:00".
  std::string Text() const;
  friend bool operator==(const ZonedTime&, const ZonedTime&) = default;
};

// Exactly the forms above (years 0000 to 9999, a real date, seconds 0 to
// 59, six digits of microseconds, offsets up to 23:59), or nothing.
std::optional<UtcTime> ParseUtcTime(std::string_view text);
std::optional<ZonedTime> ParseZonedTime(std::string_view text);

}  // namespace recording
