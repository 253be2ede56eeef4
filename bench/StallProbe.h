#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace bench {

// A thread at the transfer thread's priority that asks to wake every
// millisecond and keeps its largest lateness: the longest time the machine
// kept a ready thread of the highest ordinary priority from running. On a
// shared virtual machine that is the host's doing as often as ours, and a
// backlog limit of a few milliseconds cannot ride over it.
class StallProbe {
 public:
  StallProbe();
  ~StallProbe();
  StallProbe(const StallProbe&) = delete;
  StallProbe& operator=(const StallProbe&) = delete;

  // Stops the probe (once) and returns the largest lateness in milliseconds.
  double Stop();

 private:
  void Run();

  std::atomic<bool> stop_{false};
  std::chrono::steady_clock::duration largest_{};
  std::thread thread_;
};

}  // namespace bench
