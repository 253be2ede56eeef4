/*
 * Formats a recording's start as ISO 8601 text, local or UTC, by way of one instant type. Without
 * a known offset the local text carries none.
 */
#include "export/StartTimeText.h"

#include "format/WallTime.h"

namespace logconvert {
namespace {

// Local time less its offset is UTC: 12:00 at 7200 seconds becomes 10:00.
format::WallTime Instant(const format::LocalTime& start, std::int32_t utcOffsetSeconds) {
  return {start.MicrosecondsSinceEpoch() - std::int64_t{utcOffsetSeconds} * 1'000'000, utcOffsetSeconds};
}

}  // namespace

std::string LocalStartText(const format::LocalTime& start, std::optional<std::int32_t> utcOffsetSeconds) {
  if (utcOffsetSeconds) return Instant(start, *utcOffsetSeconds).Iso8601Local();
  std::string text = Instant(start, 0).Iso8601Local();
  // The offset goes first, as the fraction stands before it.
  text.resize(text.size() - std::string_view("+00:00").size());
  if (start.Microsecond == 0) text.resize(text.size() - std::string_view(".000000").size());
  return text;
}

std::string UtcStartText(const format::LocalTime& start, std::int32_t utcOffsetSeconds) {
  return Instant(start, utcOffsetSeconds).Iso8601Utc();
}

}  // namespace logconvert
