#pragma once

// What the markers measure, worded once for both faces: the times at A and
// B, Δt and 1/Δt, each channel's value at either marker and their
// difference, and each channel's figures over the span between the markers
// (over the samples shown while fewer than two are placed): min, max,
// peak-to-peak, mean and RMS, from recording::StatisticsOf. In volts when
// `Volts` is given, else in counts.

#include <cstdint>
#include <optional>
#include <string>

#include "format/Calibration.h"
#include "viewer/common/Decimation.h"
#include "viewer/common/Markers.h"

namespace viewer {

struct MeasureRequest {
  const Recording* Shown = nullptr;
  Markers Placed;
  // The samples in view, [First, Last).
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  // Measured (bit c: channel c).
  std::uint8_t Channels = 0;
  std::optional<format::Calibration> Volts;
  // How far from a marker a channel's sample counts as its value there.
  std::uint64_t Reach = 0;
};

// The samples the figures are of, [First, Last).
struct MeasuredSpan {
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
};
MeasuredSpan SpanMeasured(const MeasureRequest& request);

// Lines, joined by '\n': the markers' line, then a line per channel that
// the span holds.
std::string MeasurementText(const MeasureRequest& request);

}  // namespace viewer
