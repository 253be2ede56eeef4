#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

struct PacedRunResult {
  bool Held = false;  // the backlog stayed under the limit for the whole run
  std::size_t MaxDepth = 0;
};

// The least a logger can do at a paced rate, as the baseline for the real
// one: a pacer thread (at the transfer thread's priority) hands over one
// buffer per buffer period on an absolute clock, overdue ones at once as a
// board does after a hold-up; a writer thread formats each as `format` and
// appends it with one write, to a new file in the current directory. No
// board library, no transfer thread, no notifications: on the same machine
// and disk it shows what the rate and the backlog limit allow at all.
// Ends early when the backlog reaches `limit`.
PacedRunResult RunPacedPlainWriter(std::uint8_t format, double wordsPerSecond, double seconds, std::size_t limit);

}  // namespace bench
