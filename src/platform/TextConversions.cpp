/*
 * Converts between text and numbers with a decimal separator the caller chooses, whatever the C
 * locale is. Parsing trims spaces and then accepts the text only if all of it is one number;
 * formatting lets to_chars write the digits, then rewrites the exponent and the separator.
 */
#include "platform/TextConversions.h"

#include <charconv>
#include <cmath>

namespace platform {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The whole of `text` as a number: an optional sign, which from_chars
// alone would refuse when it is '+', then what from_chars reads.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // from_chars takes a minus sign itself, so without this test "+-5" would be read as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || text.starts_with('+')) return std::nullopt;
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses a number with anything after it, such as "12x", and one out of range for the type.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> TextToInt32(std::string_view text) { return WholeNumber<std::int32_t>(Trimmed(text)); }

std::optional<double> TextToDouble(std::string_view text, char decimalSeparator) {
  text = Trimmed(text);
  std::string plain;
  plain.reserve(text.size());
  for (const char c : text) {
    if (c == decimalSeparator) plain += '.';
    else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E') plain += c;
    else return std::nullopt;  // also the other separator, and inf / nan
  }
  const std::optional<double> value = WholeNumber<double>(plain);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string DoubleToText(double value, char decimalSeparator) {
  char buffer[40];
  // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives 0.3; the longest such text
  // fits easily in the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  // to_chars writes 1e+20 and 1.5e-07; show 1E20 and 1.5E-7.
  if (const auto e = text.find('e'); e != std::string::npos) {
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    exponent.erase(0, exponent.find_first_not_of("+-"));
    // Drops leading zeros but keeps the last digit: "07" becomes "7", and "00" would become "0".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    text = text.substr(0, e) + "E" + (negative ? "-" : "") + exponent;
  }
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

}  // namespace platform
