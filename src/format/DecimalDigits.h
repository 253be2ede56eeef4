#pragma once

#include <cstddef>
#include <string_view>

namespace format {

// `count` decimal digits at `at` of `text` as a number, or -1 when any is
// not a digit or the text ends first: the fixed-width fields of the times
// that names and records write.
inline int DecimalDigits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace format
