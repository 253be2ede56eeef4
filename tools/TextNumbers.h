#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace logconvert {

// Numbers as text whatever the locale: std::to_chars never asks it.

template <std::integral Int>
std::string Decimal(Int value) {
  return std::to_string(value);
}

// The shortest text that reads back as the same double, without an
// exponent ("2.5", "100000", not "1e+05") unless that would run past 24
// characters ("1e-310", not 310 zeros). Valid JSON for any finite double.
inline std::string Shortest(double value) {
  char text[400];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (result.ptr - text > 24) result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return {text, result.ptr};
}

// `digits` places after the point ("0.800"); a finite double only, and
// one of a size to print so (2^53 and less).
inline std::string Fixed(double value, int digits) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
  return {text, result.ptr};
}

}  // namespace logconvert
