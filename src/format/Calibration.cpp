#include "format/Calibration.h"

#include <charconv>
#include <cmath>

namespace format {

Calibration::Unit Calibration::ReadoutUnit() const {
  const bool milli = FullScale() < 1.0;
  const double perVolt = milli ? 1000.0 : 1.0;
  const double countInUnit = VoltsPerCount() * perVolt;
  return {milli ? "mV" : "V", perVolt, static_cast<int>(std::ceil(-std::log10(countInUnit)))};
}

std::string Calibration::VoltsText(double counts) const {
  const Unit unit = ReadoutUnit();
  char digits[64];
  const double value = Volts(counts) * unit.PerVolt;
  // Fixed point, without the locale: the figures must read the same everywhere.
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, unit.Decimals);
  std::string text = error == std::errc() ? std::string(digits, end) : std::string("?");
  // A small negative value rounds to zero: no sign in front of it.
  if (text.front() == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return text + " " + std::string(unit.Name);
}

}  // namespace format
