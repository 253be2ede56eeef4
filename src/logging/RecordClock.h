#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Process.h"

namespace logging {

// The run record's times: `mono`, the seconds since Go on the steady
// clock, and `utc`, the system clock's reading at Go plus `mono`, so the
// record's times never run backwards whatever the system clock does. A
// copyable value: the record and the thread that writes it each hold one.
class RecordClock {
 public:
  using Clock = std::chrono::steady_clock;
  using WallClock = platform::WallClockReading (*)();

  // Go is now; `wallClock` reads the system clock (another only in tests).
  explicit RecordClock(WallClock wallClock = &platform::ReadWallClock);

  struct Stamp {
    double Mono = 0;  // seconds since Go, to the microsecond
    std::string Utc;  // "2024-01-02T02:04:05.123456Z"
  };
  Stamp Now() const { return At(Clock::now()); }
  Stamp Go() const { return At(go_); }
  Stamp At(Clock::time_point when) const;
  // Seconds since Go of `when`, to the microsecond.
  double MonoOf(Clock::time_point when) const;

  // The system clock, read now.
  platform::WallClockReading ReadWall() const { return wallClock_(); }
  // The system clock less the record's utc, in microseconds, at `wall`
  // read at `when`: 0 until someone sets the system clock.
  std::int64_t OffsetOf(const platform::WallClockReading& wall, Clock::time_point when) const;

 private:
  std::int64_t MicrosSinceGo(Clock::time_point when) const;

  WallClock wallClock_;
  Clock::time_point go_;
  std::int64_t utcAtGo_ = 0;  // microseconds since 1970
};

}  // namespace logging
