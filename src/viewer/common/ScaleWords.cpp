#include "viewer/common/ScaleWords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "viewer/common/PlotLayout.h"

namespace viewer {

namespace {

// Largest unit first: UnitOfStep takes the first that fits and steps back towards V.
constexpr std::array<VoltsUnit, 3> kUnits{{{"V", 1}, {"mV", 1e3}, {"\u00B5V", 1e6}}};

// "2024-01-02 " before a clock time's time of day.
constexpr std::size_t kDateLength = 11;

}  // namespace

// A step of 0.0005 V is 0.5 mV, so mV is chosen; if the largest value is 12 V, that would read
// 12000 mV, so it goes back to V. Steps too small for every unit get the last one.
VoltsUnit UnitOfStep(double stepVolts, double largestVolts) {
  std::size_t chosen = kUnits.size() - 1;
  for (std::size_t i = 0; i < kUnits.size(); ++i) {
    if (stepVolts * kUnits[i].PerVolt >= 0.1 * (1 - 1e-9)) {
      chosen = i;
      break;
    }
  }
  while (chosen > 0 && std::abs(largestVolts) * kUnits[chosen].PerVolt >= 10000) --chosen;
  return kUnits[chosen];
}

std::vector<std::string> VoltsLabels(const std::vector<double>& volts, double stepVolts) {
  double largest = 0;
  for (const double value : volts) largest = std::max(largest, std::abs(value));
  const VoltsUnit unit = UnitOfStep(stepVolts, largest);
  std::vector<double> inUnit;
  inUnit.reserve(volts.size());
  for (const double value : volts) inUnit.push_back(value * unit.PerVolt);
  return DistinctLabels(inUnit, stepVolts * unit.PerVolt, " " + std::string(unit.Name));
}

std::vector<std::string> ClockLabels(const format::LocalTime& start, const std::vector<double>& seconds,
                                     double stepSeconds) {
  // A step of a second or more (infinite too, at a rate near zero) takes
  // none, the finest nine.
  const double fewest = stepSeconds > 0 && stepSeconds < 1 ? std::ceil(-std::log10(stepSeconds) - 1e-9) : 0;
  int decimals = static_cast<int>(std::min(fewest, 9.0));
  std::vector<std::string> labels;
  for (;; ++decimals) {
    labels.clear();
    std::set<std::string> seen;
    bool distinct = true;
    // Each within a tenth of a step of its time, as DistinctLabels keeps
    // them: 0.25 s apart, not ".0 .3 .5".
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    for (const double value : seconds) {
      labels.push_back(format::ClockTime(start, value, decimals).value_or(""));
      if (labels.back().empty()) continue;
      const double shown = std::round(value * scale) / scale;
      distinct = seen.insert(labels.back()).second && distinct && std::abs(shown - value) <= stepSeconds / 10 + 1e-12;
    }
    if (distinct || decimals >= 9) break;
  }
  // The first and last labels told.
  const auto told = [](const std::string& label) { return !label.empty(); };
  const auto first = std::find_if(labels.begin(), labels.end(), told);
  const auto last = std::find_if(labels.rbegin(), labels.rend(), told);
  const bool oneDay = first == labels.end() || first->compare(0, kDateLength, *last, 0, kDateLength) == 0;
  if (oneDay) {
    for (auto& label : labels) label.erase(0, std::min(kDateLength, label.size()));
  }
  return labels;
}

}  // namespace viewer
