/*
 * Builds texts with std::to_chars and byte copies, so that no locale setting changes them.
 */
#include "export/ExportText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "format/WallTime.h"

namespace logconvert {

std::string NumberText(double value) {
  char text[64];
  const auto done = std::to_chars(text, text + sizeof text, value);
  return std::string(text, done.ptr);
}

std::string AsciiRange(std::string_view range) {
  // Longer than one byte in UTF-8, so it is matched as a substring and skipped whole; other bytes
  // are copied unchanged.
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

std::string StartText(const recording::GridSettings& settings) {
  return settings.LocalStart ? format::Iso8601Start(*settings.LocalStart, settings.UtcOffsetSeconds) : "unknown";
}

}  // namespace logconvert
