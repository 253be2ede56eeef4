#pragma once

// How the readout and the measurements word a value and a moment: counts in
// volts of the name's range (counts when it is not known, or the operator
// asked for counts), a sample's time from the start and its clock time.

#include <cstdint>
#include <optional>
#include <string>

#include "format/Calibration.h"
#include "format/LogFileName.h"

namespace viewer {

// A figure in counts as the operator reads it: "18.768 mV", or "123 counts"
// without `volts`.
std::string ValueText(double counts, const std::optional<format::Calibration>& volts);
// Both, for the readout: "18.768 mV   123 counts", or "123 counts".
std::string ValueAndCountsText(std::int32_t counts, const std::optional<format::Calibration>& volts);
// Sample `word`'s time from the start: "0.037 s"; empty without a rate.
std::string SecondsText(std::uint64_t word, const std::optional<double>& rate);
// Its clock time, local to the name's start, with the decimals that tell
// one sample from the next: "2024-01-02 03:04:05.037"; empty without a rate
// or a start, and past the clock's reach (format::ClockTime).
std::string ClockText(std::uint64_t word, const std::optional<double>& rate,
                      const std::optional<format::LocalTime>& start);
// The decimals of a second that tell samples `rate` a second apart.
int ClockDecimals(double rate);

}  // namespace viewer
