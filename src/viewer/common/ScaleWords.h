#pragma once

// The words of the scales in the operator's units: a lane's ticks in volts
// (the unit fitting the step: V, mV or µV) and the time axis in clock time
// of day. PlotLayout places them; the counts underneath stay counts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/LogFileName.h"

namespace viewer {

struct VoltsUnit {
  std::string_view Name;  // "V", "mV", "µV" (UTF-8)
  double PerVolt = 1;
};

// The largest unit in which `stepVolts` is at least a tenth, so a label has
// at most one decimal more than its step needs; one up again while the
// largest value, `largestVolts`, would take five digits before the point.
VoltsUnit UnitOfStep(double stepVolts, double largestVolts);

// Labels of `volts` (multiples of `stepVolts`) in the step's unit: "2.5 V",
// "500 mV", "250 µV".
std::vector<std::string> VoltsLabels(const std::vector<double>& volts, double stepVolts);

// The widest label a lane's scale in volts writes, for the margin's room.
inline constexpr std::string_view kWidestVoltsLabel = "-9999.9 mV";

// Times of day `seconds` after `start`, as many decimals as tell ticks
// `stepSeconds` apart: "03:04:05.25"; with the date in front when the
// labels span more than one day. A time past the clock's reach
// (format::ClockTime) gets an empty label.
std::vector<std::string> ClockLabels(const format::LocalTime& start, const std::vector<double>& seconds,
                                     double stepSeconds);

}  // namespace viewer
