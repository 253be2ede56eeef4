#include "recording/RateEstimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace recording {
namespace {

// Calls take(words, mono) for each line whose last buffer is new, `words`
// counted from the first such buffer's, so that a double holds them whole.
template <typename Take>
void ForEachNewBuffer(std::span<const RunProgress> progress, Take&& take) {
  const RunProgress* last = nullptr;
  std::uint64_t first = 0;
  for (const RunProgress& line : progress) {
    if (!line.LastBufferMono) continue;
    if (last != nullptr && *line.LastBufferMono == *last->LastBufferMono &&
        line.WordsAtLastBuffer == last->WordsAtLastBuffer) {
      continue;
    }
    if (last == nullptr) first = line.WordsAtLastBuffer;
    const std::uint64_t words = line.WordsAtLastBuffer;
    take(words >= first ? static_cast<double>(words - first) : -static_cast<double>(first - words),
         *line.LastBufferMono);
    last = &line;
  }
}

}  // namespace

std::optional<MeasuredRate> MeasureRate(std::span<const RunProgress> progress, double nominalWordRate) {
  if (!std::isfinite(nominalWordRate) || nominalWordRate <= 0) return std::nullopt;
  // Two passes, the means first, so that the sums are of small numbers:
  // a day's words at 1e7 words/s are some 1e12.
  std::size_t n = 0;
  double sumWords = 0;
  double sumMono = 0;
  double firstMono = 0;
  double lastMono = 0;
  ForEachNewBuffer(progress, [&](double words, double mono) {
    if (n == 0) firstMono = lastMono = mono;
    firstMono = std::min(firstMono, mono);
    lastMono = std::max(lastMono, mono);
    ++n;
    sumWords += words;
    sumMono += mono;
  });
  const double seconds = lastMono - firstMono;
  if (n < kRateMinPoints || !(seconds >= kRateMinSeconds)) return std::nullopt;
  const double meanWords = sumWords / static_cast<double>(n);
  const double meanMono = sumMono / static_cast<double>(n);
  double sxx = 0;
  double sxt = 0;
  ForEachNewBuffer(progress, [&](double words, double mono) {
    sxx += (words - meanWords) * (words - meanWords);
    sxt += (words - meanWords) * (mono - meanMono);
  });
  const double slope = sxt / sxx;  // seconds per word
  if (!(sxx > 0) || !(slope > 0) || !std::isfinite(slope)) return std::nullopt;
  double residuals = 0;
  ForEachNewBuffer(progress, [&](double words, double mono) {
    const double r = (mono - meanMono) - slope * (words - meanWords);
    residuals += r * r;
  });
  const double slopeError = std::sqrt(residuals / static_cast<double>(n - 2) / sxx);
  MeasuredRate rate;
  rate.WordsPerSecond = 1 / slope;
  rate.Ppm = (rate.WordsPerSecond / nominalWordRate - 1) * 1e6;
  // d(1/slope) = d(slope) / slope^2.
  rate.PpmUncertainty = slopeError / (slope * slope) / nominalWordRate * 1e6;
  rate.Points = n;
  rate.Seconds = seconds;
  return rate;
}

}  // namespace recording
