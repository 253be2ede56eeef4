/*
 * Words counts and sample numbers without keeping state: a missing calibration falls back to
 * counts, a missing rate or start gives an empty string.
 */
#include "viewer/common/Readings.h"

#include <algorithm>
#include <cmath>

#include "viewer/common/PlotLayout.h"

namespace viewer {

namespace {

std::string CountsText(double counts) {
  // The bound keeps the cast within long long; fractions, infinities and NaN go to SignificantText
  // instead.
  if (counts == std::floor(counts) && std::abs(counts) < 1e15) {
    return std::to_string(static_cast<long long>(counts)) + " counts";
  }
  return SignificantText(counts, 6) + " counts";
}

}  // namespace

std::string ValueText(double counts, const std::optional<format::Calibration>& volts) {
  return volts ? volts->VoltsText(counts) : CountsText(counts);
}

std::string ValueAndCountsText(std::int32_t counts, const std::optional<format::Calibration>& volts) {
  const std::string inCounts = CountsText(counts);
  return volts ? volts->VoltsText(counts) + "   " + inCounts : inCounts;
}

std::string SecondsText(std::uint64_t word, const std::optional<double>& rate) {
  if (!rate) return {};
  return SignificantText(static_cast<double>(word) / *rate, 9) + " s";
}

int ClockDecimals(double rate) {
  // Negated so that a NaN rate also returns here, before the logarithm.
  if (!(rate > 1)) return 0;
  // 1000 a second gives 3 decimals, 1001 gives 4; the 1e-9 stops a logarithm rounded just above a
  // whole number from adding one.
  return std::clamp(static_cast<int>(std::ceil(std::log10(rate) - 1e-9)), 0, 9);
}

std::string ClockText(std::uint64_t word, const std::optional<double>& rate,
                      const std::optional<format::LocalTime>& start) {
  // A zero, negative or NaN rate ends here, before the division.
  if (!rate || !start || !(*rate > 0)) return {};
  return format::ClockTime(*start, static_cast<double>(word) / *rate, ClockDecimals(*rate)).value_or("");
}

}  // namespace viewer
