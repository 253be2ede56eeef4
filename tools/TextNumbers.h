#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>

namespace logconvert {

// Numbers as text whatever the locale: std::to_chars never asks it.

template <std::integral Int>
std::string Decimal(Int value) {
  return std::to_string(value);
}

// The shortest text without an exponent that reads back as the same
// double ("2.5", "100000", not "1e+05"); room for any finite double.
inline std::string Shortest(double value) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return {text, result.ptr};
}

// `digits` places after the point ("0.800").
inline std::string Fixed(double value, int digits) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
  return {text, result.ptr};
}

}  // namespace logconvert
