#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace format {

// A local date and time by the calendar, with no time zone: to the
// microsecond as the clock is read (WallTime::Local), to the second as a
// log file's name gives it (Microsecond 0).
struct LocalTime {
  int Year = 0;         // e.g. 2024
  int Month = 0;        // 1 to 12
  int Day = 0;          // 1 to 31
  int Hour = 0;         // 0 to 23
  int Minute = 0;       // 0 to 59
  int Second = 0;       // 0 to 59
  int Microsecond = 0;  // 0 to 999999

  // The calendar's fields `sinceEpoch` microseconds after 1970-01-01
  // 00:00:00 (before it when negative), and back: the calendar's count,
  // with no zone (so no change of summer time) in it.
  static LocalTime FromMicroseconds(std::int64_t sinceEpoch);
  std::int64_t MicrosecondsSinceEpoch() const;
  // This time `seconds` later, by the calendar, its microsecond kept.
  LocalTime Plus(std::int64_t seconds) const;
  // "2024-01-02 03:04:05", to the second: the microsecond is not shown.
  std::string Text() const;
  // Every field, the microsecond too: a name's time equals a clock's
  // reading only once that is cut to the second.
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Past this many seconds after a start (some 3,000 years) no clock time is
// told: a rate as small as a name may carry (down to 5e-324 Hz) puts every
// word after the first past any calendar.
inline constexpr double kClockSecondsLimit = 1e11;

// The clock time `seconds` (not negative) after `start` (its microsecond
// counted), the second given with `decimals` digits after the point (0 to
// 9), rounded: "2024-01-02 03:04:05.250". Nothing past kClockSecondsLimit
// (infinity too) or for a time that is not a number. Every reader's clock
// times come from here, so that none tells one the others do not.
std::optional<std::string> ClockTime(const LocalTime& start, double seconds, int decimals);

// What the logger writes into a log file's name,
// "<yyyymmdd>_<hhmmss> <rate> Hz @ <range>[D] <form>.<ending>":
// each part is there only when the name holds it as the logger writes it.
struct LogFileName {
  // When the run started, in the local time of the machine that ran it.
  std::optional<LocalTime> Start;
  // Words per second over all channels. Written in general format with the
  // locale's decimal separator, so "100000", "2,5" and "1.5E-7" all occur.
  std::optional<double> Rate;
  // The range's position (Calibration::ForRange), whether a range has that
  // position or not.
  std::optional<std::uint32_t> Range;
  bool Differential = false;
};

// `name` is a file name; a folder before it (up to the last '/') is
// passed over, as a folder may hold " Hz @ " too.
LogFileName ParseLogFileName(std::string_view name);

// The run's settings as its name tells them: "<rate> Hz @ <range>[D]",
// `rateText` as the window's rate is written (the user's decimal
// separator, general format).
std::string LogFileSuffix(std::string_view rateText, std::uint32_t rangeIndex, bool differential);

// The name ParseLogFileName reads: "YYYYMMDD_HHMMSS " (the start to the
// second; past the year 9999 the year takes the digits it needs), then
// `suffix`, then for `copy` 2 and up " (<copy>)", then the form's ending
// (none for lfNone and codes above lfClearAll).
std::string ComposeLogFileName(const LocalTime& start, std::string_view suffix, std::uint8_t logFormat,
                               unsigned copy = 1);

}  // namespace format
