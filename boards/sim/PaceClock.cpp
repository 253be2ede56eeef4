/*
 * Converts between elapsed time and word counts for one stream, measured from the last Restart and
 * the words added by Advance since.
 */
#include "sim/PaceClock.h"

#include <cmath>

namespace sim {

Pacing PacingFor(double rate, bool pacedMode) {
  // The negated comparison also catches NaN, for which every ordering test is false.
  if (!(rate > 0.0)) return Pacing::NoData;
  if (std::isinf(rate) || !pacedMode) return Pacing::Unpaced;
  return Pacing::Paced;
}

PaceClock::Clock::time_point PaceClock::DueAfter(std::uint64_t words, double rate) const {
  const double seconds = static_cast<double>(words_ + words) / rate;
  // Beyond a few decades the deadline is never reached; it would also
  // overflow the clock's representation.
  if (seconds > 1e9) return Clock::time_point::max();
  return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::uint64_t PaceClock::SampledSinceDelivery(Clock::time_point now, double rate) const {
  const double sampled = std::floor(std::chrono::duration<double>(now - start_).count() * rate);
  // Delivery can be ahead of the clock; returning 0 then keeps the unsigned subtraction below from
  // wrapping.
  if (!(sampled > static_cast<double>(words_))) return 0;
  if (sampled >= 1e18) return UINT64_MAX;
  return static_cast<std::uint64_t>(sampled) - words_;
}

}  // namespace sim
