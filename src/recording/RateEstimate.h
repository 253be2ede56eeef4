#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "recording/RunRecord.h"

namespace recording {

// The board's word rate as measured by its buffers' arrivals, against the
// nominal rate the run asked for.
struct MeasuredRate {
  double WordsPerSecond = 0;
  double Ppm = 0;             // (measured / nominal - 1) * 1e6
  double PpmUncertainty = 0;  // the standard error of Ppm
  std::size_t Points = 0;     // buffers (distinct last buffers) it rests on
  double Seconds = 0;         // from the first of them to the last
};

// Fewer buffers or seconds than these measure nothing worth telling.
inline constexpr std::size_t kRateMinPoints = 10;
inline constexpr double kRateMinSeconds = 10;

// From the progress lines' last buffers: each line whose last buffer is
// new (its `LastBufferMono` or `WordsAtLastBuffer` differs from the one
// before it; none before the first buffer) gives one point, the words
// handed up to that buffer and the time it came. A buffer's words are
// known exactly and its time only to the jitter of its hand-over, so the
// fit is of times on words (least squares, the error where it is); the
// rate is one over its slope, and its uncertainty the slope's standard
// error from the residuals, carried over. Nothing when the points are
// fewer than kRateMinPoints, span less than kRateMinSeconds, or
// `nominalWordRate` is not a rate.
std::optional<MeasuredRate> MeasureRate(std::span<const RunProgress> progress, double nominalWordRate);

}  // namespace recording
