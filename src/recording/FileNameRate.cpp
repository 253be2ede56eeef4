/*
 * Extracts a positive number from a file name by finding the last " Hz @ " and parsing the word
 * before it.
 */
#include "recording/FileNameRate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace recording {

std::optional<double> RateFromFileName(std::string_view fileName) {
  // Only the last path component: a folder may hold " Hz @ " too.
  if (const auto slash = fileName.find_last_of('/'); slash != std::string_view::npos) {
    fileName.remove_prefix(slash + 1);
  }
  const auto hz = fileName.rfind(" Hz @ ");
  if (hz == std::string_view::npos) return std::nullopt;
  // A space must precede the number: "log 2,5 Hz @ x" gives "2,5", but "2,5 Hz @ x" gives nothing.
  const auto space = fileName.substr(0, hz).rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string text(fileName.substr(space + 1, hz - space - 1));
  std::replace(text.begin(), text.end(), ',', '.');
  double rate = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, rate);
  // The whole word must parse, so "100k" is refused; from_chars also accepts "inf" and "nan",
  // hence the finite test.
  if (error != std::errc() || at != end || !std::isfinite(rate) || rate <= 0) return std::nullopt;
  return rate;
}

}  // namespace recording
