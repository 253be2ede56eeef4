/*
 * Sleeps one millisecond at a time on its own thread and keeps the largest overshoot, which Stop
 * returns.
 */
#include "StallProbe.h"

#include <algorithm>

#include "platform/Thread.h"

namespace bench {

using Clock = std::chrono::steady_clock;

StallProbe::StallProbe() : thread_([this] { Run(); }) {}

StallProbe::~StallProbe() { (void)Stop(); }

double StallProbe::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  // largest_ is not atomic; reading it is race-free only after the join.
  return std::chrono::duration<double, std::milli>(largest_).count();
}

void StallProbe::Run() {
  platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
  constexpr auto kPeriod = std::chrono::milliseconds(1);
  while (!stop_.load()) {
    // Taken afresh each round, so one late wake-up is not counted again.
    const auto due = Clock::now() + kPeriod;
    std::this_thread::sleep_until(due);
    largest_ = std::max(largest_, Clock::now() - due);
  }
}

}  // namespace bench
