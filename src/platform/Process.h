#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a program takes from the system besides its files: its arguments,
// the requests to end it and the wall clock (posix/ProcessPosix.cpp,
// win32/ProcessWin32.cpp).

namespace platform {

// The arguments main() was given, after the program's name, in UTF-8. On
// Windows they are taken from the system's UTF-16 command line instead, as
// `argv` holds them in the code page, where a name may not fit.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The system's requests to end the program, caught while this object
// lives and made readable on a handle that an event loop can watch. On
// POSIX: SIGTERM, SIGINT and SIGHUP, a signal inherited as ignored staying
// ignored (nohup, a background job); on Windows: Ctrl+C, Ctrl+Break and
// the console closing. One at a time per process; the system's previous
// handling returns with its destruction.
class QuitRequests {
 public:
  // Throws std::system_error when the system refuses, std::logic_error for
  // a second one.
  QuitRequests();
  ~QuitRequests();

  // Readable (signalled, on Windows) while a request is pending: a file
  // descriptor for a read notifier, or an event handle.
  std::intptr_t Handle() const noexcept;

  // Takes every pending request, so that Handle() is no longer readable
  // until the next one comes.
  void Clear() noexcept;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// One reading of the system clock: microseconds since 1970-01-01 00:00:00
// UTC (negative before), and the local zone's offset from UTC at that very
// instant, summer time included (local less UTC: 3600 for +01:00).
// format::WallTime tells it as a date and time.
struct WallClockReading {
  std::int64_t UnixMicroseconds = 0;
  std::int32_t UtcOffsetSeconds = 0;
};

WallClockReading ReadWallClock();

}  // namespace platform
