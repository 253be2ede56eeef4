/*
 * Turns a run's start and settings into a log file's name, reads them back, and does the calendar
 * arithmetic behind clock times. Composing and parsing are two halves of one contract: the stamp's
 * fixed columns, the " Hz @ " mark and the space after the range have to change together. Date
 * sums go through one count of microseconds since 1970, so carries over days, months and leap
 * years come from the chrono library. Parsing gives up each part on its own, so a bad stamp still
 * leaves the rate and range readable.
 */
#include "format/LogFileName.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "format/DecimalDigits.h"
#include "format/LogFormat.h"

namespace format {
namespace {

// "yyyymmdd_hhmmss " at the start of the name.
std::optional<LocalTime> StartOf(std::string_view name) {
  // The length test comes first because it makes the two index reads valid: "20240102_030405 " is
  // exactly 16 characters.
  if (name.size() < 16 || name[8] != '_' || name[15] != ' ') return std::nullopt;
  const LocalTime t{format::DecimalDigits(name, 0, 4), format::DecimalDigits(name, 4, 2), format::DecimalDigits(name, 6, 2),
                    format::DecimalDigits(name, 9, 2), format::DecimalDigits(name, 11, 2), format::DecimalDigits(name, 13, 2)};
  const std::chrono::year_month_day date{std::chrono::year(t.Year), std::chrono::month(static_cast<unsigned>(t.Month)),
                                         std::chrono::day(static_cast<unsigned>(t.Day))};
  // A field that was not all digits is -1 and was cast to unsigned above, so the signs are tested
  // here as well as the date; `ok()` refuses days such as 20230229.
  if (t.Year < 0 || t.Month < 0 || t.Day < 0 || !date.ok()) return std::nullopt;
  if (t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59 || t.Second < 0 || t.Second > 59) return std::nullopt;
  return t;
}

std::optional<double> RateOf(std::string_view name, std::size_t hz) {
  const auto space = name.substr(0, hz).rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string text(name.substr(space + 1, hz - space - 1));
  // `from_chars` knows only the point, whatever the locale: "2,5" becomes "2.5" and reads as 2.5.
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  double rate = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, rate);
  // `from_chars` also accepts "inf", "nan" and a minus sign, and stops quietly at the first
  // character it cannot use, hence the tests beyond `error`.
  if (error != std::errc() || at != end || !std::isfinite(rate) || rate <= 0) return std::nullopt;
  return rate;
}

// A field of a name's stamp: never a sign in a file's name.
unsigned Field(int value) { return value < 0 ? 0u : static_cast<unsigned>(value); }

}  // namespace

LocalTime LocalTime::FromMicroseconds(std::int64_t sinceEpoch) {
  using namespace std::chrono;
  // Floor division: a time before 1970 falls on the day before.
  const sys_time<microseconds> at{microseconds(sinceEpoch)};
  // -1 microsecond gives 1969-12-31 23:59:59.999999; rounding toward zero would pick 1970-01-01
  // and leave a negative time of day.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{at - day};
  return {static_cast<int>(date.year()),         static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(clock.hours().count()),
          static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
          static_cast<int>(clock.subseconds().count())};
}

std::int64_t LocalTime::MicrosecondsSinceEpoch() const {
  using namespace std::chrono;
  // `day` already names the variable being declared, so the chrono type needs its full name inside
  // the initializer.
  const sys_days day{year_month_day{year(Year), month(static_cast<unsigned>(Month)),
                                    std::chrono::day(static_cast<unsigned>(Day))}};
  const sys_time<microseconds> at =
      day + hours(Hour) + minutes(Minute) + seconds(Second) + microseconds(Microsecond);
  return at.time_since_epoch().count();
}

LocalTime LocalTime::Plus(std::int64_t seconds) const {
  // The product must fit 64 bits; ClockTime's limit of 1e11 seconds gives about 1e17 microseconds,
  // well inside.
  return FromMicroseconds(MicrosecondsSinceEpoch() + seconds * 1'000'000);
}

std::string LocalTime::Text() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", Year, Month, Day, Hour, Minute, Second);
  return text;
}

std::optional<std::string> ClockTime(const LocalTime& start, double seconds, int decimals) {
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(seconds <= kClockSecondsLimit)) return std::nullopt;
  decimals = std::clamp(decimals, 0, 9);
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // The start's own microsecond joins the seconds, so that it is rounded
  // with them to the places asked for.
  seconds = std::max(seconds, 0.0) + start.Microsecond / 1e6;
  LocalTime startSecond = start;
  startSecond.Microsecond = 0;
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  // Rounding in whole ticks lets a carry reach the minute: 59.9996 s at 3 decimals is 60000 ticks,
  // so `whole` is 60 and `fraction` 0. The bound 9e18 stays below the largest 64-bit integer.
  if (const double ticks = seconds * static_cast<double>(scale); ticks < 9e18) {
    const auto rounded = static_cast<std::int64_t>(std::llround(ticks));
    whole = rounded / scale;
    fraction = rounded % scale;
  } else {
    // Too many ticks for 64 bits: the whole seconds and their fraction
    // apart (a double this large holds no finer places anyway).
    const double floor = std::floor(seconds);
    whole = static_cast<std::int64_t>(floor);
    fraction = static_cast<std::int64_t>(std::llround((seconds - floor) * static_cast<double>(scale)));
    if (fraction >= scale) {
      ++whole;
      fraction -= scale;
    }
  }
  std::string text = startSecond.Plus(whole).Text();
  if (decimals > 0) {
    std::string digits(static_cast<std::size_t>(decimals), '0');
    // Fills from the right over zeros, so a fraction of 50 at 3 decimals gives "050"; `fraction`
    // below `scale` keeps `i` from passing the first digit.
    for (std::int64_t rest = fraction, i = decimals - 1; rest > 0; rest /= 10, --i) {
      digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
    }
    text += '.' + digits;
  }
  return text;
}

std::string LogFileSuffix(std::string_view rateText, std::uint32_t rangeIndex, bool differential) {
  std::string suffix(rateText);
  suffix.append(" Hz @ ").append(std::to_string(rangeIndex));
  if (differential) suffix += 'D';
  return suffix;
}

std::string ComposeLogFileName(const LocalTime& start, std::string_view suffix, std::uint8_t logFormat,
                               unsigned copy) {
  // Integers only: no conversion here depends on the locale.
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u_%02u%02u%02u ", Field(start.Year), Field(start.Month),
                Field(start.Day), Field(start.Hour), Field(start.Minute), Field(start.Second));
  std::string name = stamp;
  name += suffix;
  // The copy mark begins with a space, so ParseLogFileName still finds the end of the range in "1D
  // (2) Raw.bin".
  if (copy > 1) name.append(" (").append(std::to_string(copy)).append(")");
  name += ExtensionText(logFormat);
  return name;
}

LogFileName ParseLogFileName(std::string_view name) {
  if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  LogFileName parsed;
  parsed.Start = StartOf(name);
  const auto hz = name.rfind(" Hz @ ");
  if (hz == std::string_view::npos) return parsed;
  parsed.Rate = RateOf(name, hz);
  // The range's position in decimal, "D" for differential inputs, then the
  // space that begins the form's ending.
  std::string_view rest = name.substr(hz + 6);
  std::uint32_t range = 0;
  const auto [at, error] = std::from_chars(rest.data(), rest.data() + rest.size(), range);
  if (error != std::errc() || at == rest.data()) return parsed;
  rest.remove_prefix(static_cast<std::size_t>(at - rest.data()));
  const bool differential = !rest.empty() && rest.front() == 'D';
  if (differential) rest.remove_prefix(1);
  // Range and Differential are set together or not at all; a name that stops right after the
  // range, as one composed for lfNone with no copy mark does, yields neither.
  if (rest.empty() || rest.front() != ' ') return parsed;
  parsed.Range = range;
  parsed.Differential = differential;
  return parsed;
}

}  // namespace format
