#include "export/ExportText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace logconvert {

std::string NumberText(double value) {
  char text[64];
  const auto done = std::to_chars(text, text + sizeof text, value);
  return std::string(text, done.ptr);
}

std::string AsciiRange(std::string_view range) {
  constexpr std::string_view kPlusMinus = "\u00B1";
  std::string out;
  for (std::size_t at = 0; at < range.size();) {
    if (range.substr(at).starts_with(kPlusMinus)) {
      out += "+-";
      at += kPlusMinus.size();
    } else {
      out += range[at++];
    }
  }
  return out;
}

namespace {

void Digits(std::string& to, int value, int width) {
  char text[16];
  const auto done = std::to_chars(text, text + sizeof text, value);
  to.append(static_cast<std::size_t>(width - (done.ptr - text)), '0');
  to.append(text, done.ptr);
}

}  // namespace

std::string StartText(const recording::GridSettings& settings) {
  if (!settings.LocalStart) return "unknown";
  const format::LocalTime& t = *settings.LocalStart;
  std::string out;
  Digits(out, t.Year, 4);
  out += '-';
  Digits(out, t.Month, 2);
  out += '-';
  Digits(out, t.Day, 2);
  out += 'T';
  Digits(out, t.Hour, 2);
  out += ':';
  Digits(out, t.Minute, 2);
  out += ':';
  Digits(out, t.Second, 2);
  out += '.';
  Digits(out, t.Microsecond, 6);
  if (settings.UtcOffsetSeconds) {
    const std::int32_t offset = *settings.UtcOffsetSeconds;
    out += offset < 0 ? '-' : '+';
    const std::int32_t minutes = std::abs(offset) / 60;
    Digits(out, minutes / 60, 2);
    out += ':';
    Digits(out, minutes % 60, 2);
  }
  return out;
}

}  // namespace logconvert
