#pragma once

namespace platform {

// A wall-clock time in the local time zone, to the second.
struct LocalTime {
  int Year = 0;    // e.g. 2024
  int Month = 0;   // 1 to 12
  int Day = 0;     // 1 to 31
  int Hour = 0;    // 0 to 23
  int Minute = 0;  // 0 to 59
  int Second = 0;  // 0 to 60
};

LocalTime Now();

}  // namespace platform
