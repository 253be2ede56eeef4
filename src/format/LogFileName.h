#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace format {

// A local date and time to the second, as a log file's name gives it: no
// time zone is known.
struct LocalTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;

  // This time `seconds` later, by the calendar (no time zone, so no change
  // of summer time is known).
  LocalTime Plus(std::int64_t seconds) const;
  // "2024-01-02 03:04:05".
  std::string Text() const;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Past this many seconds after a start (some 3,000 years) no clock time is
// told: a rate as small as a name may carry (down to 5e-324 Hz) puts every
// word after the first past any calendar.
inline constexpr double kClockSecondsLimit = 1e11;

// The clock time `seconds` (not negative) after `start`, the second given
// with `decimals` digits after the point (0 to 9), rounded:
// "2024-01-02 03:04:05.250". Nothing past kClockSecondsLimit (infinity
// too) or for a time that is not a number. Every reader's clock times come
// from here, so that none tells one the others do not.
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

}  // namespace format
