#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// How long a test waits for something that normally comes in moments. It
// only ends a hang: a slow or loaded machine, a sanitizer or Wine must
// never reach it, so nothing is judged by it.
inline constexpr std::chrono::milliseconds kHangDeadline = std::chrono::seconds(120);

// Waits for `done` by asking it again and again, a brief sleep apart,
// running `pump` (e.g. a window's message processing) before each asking so
// that what `done` waits for can arrive. True once `done` holds; false only
// when `deadline` has passed without it (the caller then has a hang to
// report). Where the awaited thing has an event or condition of its own,
// wait on that instead.
inline bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kHangDeadline,
                      const std::function<void()>& pump = {}) {
  const auto giveUpAt = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (pump) pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > giveUpAt) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace testing_support
