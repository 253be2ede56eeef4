#pragma once

#include <atomic>

namespace logging {

// The operator's way out of a run's end that waits for a stalled disk: the
// window's thread waives durability (a close, a second quit signal), and
// the writer's disk watch, which polls it, then stops waiting for the sync
// that hangs. Every buffer received is still written to the system; only
// its reaching the disk is no longer waited for.
//
// Owned by the Go and Stop commands, one for all their runs, so it outlives
// every thread that reads it. Thread-safe.
class DurabilityWaiver {
 public:
  void Waive() noexcept { waived_.store(true, std::memory_order_release); }
  bool Waived() const noexcept { return waived_.load(std::memory_order_acquire); }
  // For the next run, once no thread of the last one is left.
  void Reset() noexcept { waived_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> waived_{false};
};

}  // namespace logging
