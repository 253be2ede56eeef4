/*
 * Reads the clock as local wall time, to whole seconds; milliseconds are dropped.
 */
#include <windows.h>

#include "platform/LocalTime.h"

namespace platform {

LocalTime Now() {
  SYSTEMTIME time{};
  ::GetLocalTime(&time);
  return LocalTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

}  // namespace platform
