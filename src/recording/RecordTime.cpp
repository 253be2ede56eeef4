/*
 * Converts between fixed-width timestamps and microsecond counts. Both parsers check the length
 * and the zone suffix, then leave the 26 characters they share to ClockReading; both Text methods
 * write that part with ClockText and append the suffix. A zoned time keeps its local reading, with
 * the offset stored beside it, not applied.
 */
#include "recording/RecordTime.h"

#include <chrono>
#include <utility>

#include "format/DecimalDigits.h"

namespace recording {
namespace {

constexpr std::int64_t kMicrosecondsPerDay = 86'400'000'000;

// "2024-01-02T03:04:05.123456", the first 26 characters of both forms, as
// microseconds since 1970 counted in its own clock.
std::optional<std::int64_t> ClockReading(std::string_view text) {
  if (text.size() < 26) return std::nullopt;
  static constexpr std::pair<std::size_t, char> kMarks[] = {{4, '-'}, {7, '-'}, {10, 'T'}, {13, ':'}, {16, ':'}, {19, '.'}};
  for (const auto& [at, c] : kMarks) {
    if (text[at] != c) return std::nullopt;
  }
  const int year = format::DecimalDigits(text, 0, 4);
  const int month = format::DecimalDigits(text, 5, 2);
  const int day = format::DecimalDigits(text, 8, 2);
  const int hour = format::DecimalDigits(text, 11, 2);
  const int minute = format::DecimalDigits(text, 14, 2);
  const int second = format::DecimalDigits(text, 17, 2);
  const int micro = format::DecimalDigits(text, 20, 6);
  if (year < 0 || month < 0 || day < 0 || micro < 0) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // Refuses month 13 or 2023-02-29, which pass the digit checks; sys_days would carry a day past
  // the month's end into the next month.
  if (!date.ok()) return std::nullopt;
  const std::int64_t days = sys_days(date).time_since_epoch().count();
  return days * kMicrosecondsPerDay + ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1'000'000 + micro;
}

// Fills from the right, so short values get leading zeros: 7 at width 2 gives "07". The value must
// not be negative and the width at most 20; digits beyond the width are dropped.
void Put(std::string& out, std::int64_t value, int width) {
  char digits[20];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

std::string ClockText(std::int64_t microseconds) {
  using namespace std::chrono;
  std::int64_t days = microseconds / kMicrosecondsPerDay;
  std::int64_t within = microseconds % kMicrosecondsPerDay;
  // Division rounds toward zero, so a time before 1970 leaves a negative remainder. For -1, day 0
  // and -1 become day -1 and 86'399'999'999, which is 1969-12-31T23:59:59.999999.
  if (within < 0) {
    within += kMicrosecondsPerDay;
    --days;
  }
  const year_month_day date{sys_days(std::chrono::days(days))};
  std::string out;
  out.reserve(32);
  Put(out, static_cast<int>(date.year()), 4);
  out += '-';
  Put(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  Put(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  const std::int64_t seconds = within / 1'000'000;
  Put(out, seconds / 3600, 2);
  out += ':';
  Put(out, seconds / 60 % 60, 2);
  out += ':';
  Put(out, seconds % 60, 2);
  out += '.';
  Put(out, within % 1'000'000, 6);
  return out;
}

}  // namespace

std::string UtcTime::Text() const { return ClockText(Microseconds) + 'Z'; }

std::string ZonedTime::Text() const {
  std::string out = ClockText(LocalMicroseconds);
  out += OffsetMinutes < 0 ? '-' : '+';
  // The sign is already written and Put takes no negatives: -90 gives "-01:30".
  const std::int32_t offset = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
  Put(out, offset / 60, 2);
  out += ':';
  Put(out, offset % 60, 2);
  return out;
}

std::optional<UtcTime> ParseUtcTime(std::string_view text) {
  if (text.size() != 27 || text[26] != 'Z') return std::nullopt;
  const auto reading = ClockReading(text);
  if (!reading) return std::nullopt;
  return UtcTime{*reading};
}

std::optional<ZonedTime> ParseZonedTime(std::string_view text) {
  // The length is tested first, which keeps the indexing after it within the text.
  if (text.size() != 32 || (text[26] != '+' && text[26] != '-') || text[29] != ':') return std::nullopt;
  const auto reading = ClockReading(text);
  const int hours = format::DecimalDigits(text, 27, 2);
  const int minutes = format::DecimalDigits(text, 30, 2);
  if (!reading || hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
  const std::int32_t offset = hours * 60 + minutes;
  // The sign covers hours and minutes together: "-05:30" gives -330, and "-00:30" still gives -30.
  return ZonedTime{*reading, text[26] == '-' ? -offset : offset};
}

}  // namespace recording
