#pragma once

#include <cstdint>
#include <memory>

namespace platform {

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
  QuitRequests(const QuitRequests&) = delete;
  QuitRequests& operator=(const QuitRequests&) = delete;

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

}  // namespace platform
