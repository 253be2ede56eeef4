#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace format {

// One of the board's input ranges: the window's label for it and the
// voltage at either end of it.
struct InputRange {
  std::string_view Label;  // UTF-8, the sign being U+00B1
  double FullScaleVolts;
};

// The ranges in the window's order: a range's position is the code the board
// is given and the number the log file's name carries after " Hz @ ".
inline constexpr std::array<InputRange, 7> kInputRanges{{
    {"\u00B112V", 12.0},
    {"\u00B15V", 5.0},
    {"\u00B12.5V", 2.5},
    {"\u00B11.25V", 1.25},
    {"\u00B1.625V", 0.625},
    {"\u00B1.3125V", 0.3125},
    {"\u00B110V", 10.0},
}};

// The counts of a sample word (signed 16 bits) are a converter's output over
// the whole range: -32768 counts is minus the full scale, each count
// FullScale / 32768 volts, so 32767 counts is the full scale less one count.
inline constexpr std::int32_t kMinCounts = -32768;
inline constexpr std::int32_t kMaxCounts = 32767;

class Calibration {
 public:
  // The range at `position`, when there is one.
  static std::optional<Calibration> ForRange(std::uint32_t position) {
    if (position >= kInputRanges.size()) return std::nullopt;
    return Calibration(position);
  }

  std::uint32_t Position() const { return position_; }
  std::string_view RangeLabel() const { return kInputRanges[position_].Label; }
  double FullScale() const { return kInputRanges[position_].FullScaleVolts; }
  double VoltsPerCount() const { return FullScale() / 32768.0; }
  // Counts, or a figure in counts such as a mean, in volts.
  double Volts(double counts) const { return counts * FullScale() / 32768.0; }

  // How a value of this range is written for reading off: in V, or in mV
  // for the ranges below a volt, with the decimals that tell one count from
  // the next (4 at ±5V, whose count is 153 µV).
  struct Unit {
    std::string_view Name;  // "V", "mV"
    double PerVolt;
    int Decimals;
  };
  Unit ReadoutUnit() const;
  // Counts (or a figure in counts) in the readout unit: "2.4690 V".
  std::string VoltsText(double counts) const;

  // Whether `counts` is at either end of what the converter gives: the
  // signal may have been beyond the range there.
  static constexpr bool AtLimit(std::int32_t counts) { return counts == kMinCounts || counts == kMaxCounts; }

 private:
  explicit Calibration(std::uint32_t position) : position_(position) {}

  std::uint32_t position_;
};

}  // namespace format
