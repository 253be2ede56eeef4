#include "format/WallTime.h"

#include <string_view>

#include <cstdio>
#include <cstdlib>

namespace format {
namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

// "2024-01-02T03:04:05.123456"; a year outside 0 to 9999 with its sign
// and the digits it needs, as ISO 8601 writes such years.
std::string Iso8601(const LocalTime& t) {
  char text[64];
  const bool plainYear = t.Year >= 0 && t.Year <= 9999;
  const int at = plainYear ? std::snprintf(text, sizeof text, "%04d", t.Year)
                           : std::snprintf(text, sizeof text, "%+05d", t.Year);
  std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "-%02d-%02dT%02d:%02d:%02d.%06d", t.Month,
                t.Day, t.Hour, t.Minute, t.Second, t.Microsecond);
  return text;
}

}  // namespace

LocalTime WallTime::Local() const {
  return LocalTime::FromMicroseconds(UnixMicroseconds + std::int64_t{UtcOffsetSeconds} * kMicrosecondsPerSecond);
}

std::string WallTime::Iso8601Local() const {
  const std::int64_t offset = std::abs(std::int64_t{UtcOffsetSeconds});
  const int hours = static_cast<int>(offset / 3600);
  const int minutes = static_cast<int>(offset / 60 % 60);
  const int seconds = static_cast<int>(offset % 60);
  char zone[32];
  if (seconds == 0) {
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", UtcOffsetSeconds < 0 ? '-' : '+', hours, minutes);
  } else {
    std::snprintf(zone, sizeof zone, "%c%02d:%02d:%02d", UtcOffsetSeconds < 0 ? '-' : '+', hours, minutes, seconds);
  }
  return Iso8601(Local()) + zone;
}

std::string WallTime::Iso8601Utc() const { return Iso8601(LocalTime::FromMicroseconds(UnixMicroseconds)) + 'Z'; }

WallTime WallTime::Plus(std::int64_t microseconds) const {
  return {UnixMicroseconds + microseconds, UtcOffsetSeconds};
}

namespace {

WallTime StartInstant(const LocalTime& start, std::int32_t utcOffsetSeconds) {
  return {start.MicrosecondsSinceEpoch() - std::int64_t{utcOffsetSeconds} * 1'000'000, utcOffsetSeconds};
}

}  // namespace

std::string Iso8601Start(const LocalTime& start, std::optional<std::int32_t> utcOffsetSeconds) {
  if (utcOffsetSeconds) return StartInstant(start, *utcOffsetSeconds).Iso8601Local();
  std::string text = StartInstant(start, 0).Iso8601Local();
  text.resize(text.size() - std::string_view("+00:00").size());
  if (start.Microsecond == 0) text.resize(text.size() - std::string_view(".000000").size());
  return text;
}

std::string Iso8601StartUtc(const LocalTime& start, std::int32_t utcOffsetSeconds) {
  return StartInstant(start, utcOffsetSeconds).Iso8601Utc();
}

}  // namespace format
