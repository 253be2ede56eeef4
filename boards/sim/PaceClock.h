#pragma once

#include <chrono>
#include <cstdint>

#include "sim/SimExport.h"

namespace sim {

enum class Pacing { NoData, Paced, Unpaced };

// What a rate (words per second) means for delivery: nothing for 0,
// negative or NaN, as fast as possible for +infinity or in unpaced mode.
Pacing PacingFor(double rate, bool pacedMode);

// The absolute time base of a paced stream: the word n after the base is
// due at start + n / (rate * speed), where speed is how fast the board's
// own clock runs against the host's (1 + its error in ppm * 1e-6).
// Deadlines come from this base rather than from the previous completion,
// so late wake-ups never add up to drift.
class SIM_API PaceClock {
 public:
  using Clock = std::chrono::steady_clock;

  // How far the board's clock is off, in ppm (positive: fast); kept over
  // Restart. False, changing nothing, unless the error is finite and leaves
  // the clock running forwards (above -1e6 ppm).
  bool SetErrorPpm(double ppm);

  void Restart(Clock::time_point now) {
    start_ = now;
    words_ = 0;
  }
  void Advance(std::uint64_t words) { words_ += words; }

  // When the last of the next `words` words has been sampled at `rate`.
  Clock::time_point DueAfter(std::uint64_t words, double rate) const;

  // How many words sampled at `rate` by `now` have not been delivered yet.
  std::uint64_t SampledSinceDelivery(Clock::time_point now, double rate) const;

 private:
  Clock::time_point start_{};
  std::uint64_t words_ = 0;
  double speed_ = 1.0;
};

}  // namespace sim
