#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text conversions operator input goes through. Locale-aware only where
// the operator's conventions matter (the decimal separator of a rate).

// Optional spaces, an optional sign and decimal digits, within 32 bits.
std::optional<std::int32_t> TextToInt32(std::string_view text);

// Optional spaces, an optional sign, decimal digits with `decimalSeparator`
// and an optional exponent (E or e). No infinities, no NaN.
std::optional<double> TextToDouble(std::string_view text, char decimalSeparator);

// General format with at most 15 significant digits, no trailing zeros, no
// thousands separator; scientific notation as 1.5E-7 or 1E20 where general
// format switches to it.
std::string DoubleToText(double value, char decimalSeparator);

// The decimal separator of the user's locale.
char UserDecimalSeparator();

}  // namespace platform
