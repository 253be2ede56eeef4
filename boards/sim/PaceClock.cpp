#include "sim/PaceClock.h"

#include <cmath>

namespace sim {

Pacing PacingFor(double rate, bool pacedMode) {
  // The negated comparison also catches NaN, for which every ordering test is false.
  if (!(rate > 0.0)) return Pacing::NoData;
  if (std::isinf(rate) || !pacedMode) return Pacing::Unpaced;
  return Pacing::Paced;
}

bool PaceClock::SetErrorPpm(double ppm) {
  const double speed = 1.0 + ppm * 1e-6;
  if (!std::isfinite(speed) || !(speed > 0.0)) return false;
  speed_ = speed;
  return true;
}

PaceClock::Clock::time_point PaceClock::DueAfter(std::uint64_t words, double rate) const {
  // Divided in turn: the product rate * speed_ can underflow to 0, and the
  // deadline of 0 words would then be NaN.
  const double seconds = static_cast<double>(words_ + words) / rate / speed_;
  // Beyond a few decades the deadline is never reached; it would also
  // overflow the clock's representation.
  if (seconds > 1e9) return Clock::time_point::max();
  return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::uint64_t PaceClock::SampledSinceDelivery(Clock::time_point now, double rate) const {
  const double sampled = std::floor(std::chrono::duration<double>(now - start_).count() * rate * speed_);
  if (!(sampled > static_cast<double>(words_))) return 0;
  if (sampled >= 1e18) return UINT64_MAX;
  return static_cast<std::uint64_t>(sampled) - words_;
}

}  // namespace sim
