/*
 * Derives the run record's times from one pair of clock readings taken at construction, so that
 * later stamps depend on the steady clock alone.
 */
#include "logging/RecordClock.h"

#include "format/WallTime.h"

namespace logging {

RecordClock::RecordClock(WallClock wallClock)
    : wallClock_(wallClock), go_(Clock::now()), utcAtGo_(wallClock_().UnixMicroseconds) {}

std::int64_t RecordClock::MicrosSinceGo(Clock::time_point when) const {
  return std::chrono::duration_cast<std::chrono::microseconds>(when - go_).count();
}

double RecordClock::MonoOf(Clock::time_point when) const { return static_cast<double>(MicrosSinceGo(when)) / 1e6; }

// Both fields come from one microsecond count, so they agree: 1,500,000 gives Mono 1.5 and a Utc
// 1.5 s after Go's.
RecordClock::Stamp RecordClock::At(Clock::time_point when) const {
  const std::int64_t micros = MicrosSinceGo(when);
  return {static_cast<double>(micros) / 1e6, format::WallTime{utcAtGo_ + micros, 0}.Iso8601Utc()};
}

// Setting the system clock 2 s ahead gives 2,000,000.
std::int64_t RecordClock::OffsetOf(const platform::WallClockReading& wall, Clock::time_point when) const {
  return wall.UnixMicroseconds - (utcAtGo_ + MicrosSinceGo(when));
}

}  // namespace logging
