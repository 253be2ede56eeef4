#pragma once

#include <cstdint>

#include "platform/Overlapped.h"

namespace platform {

// An auto-reset event that a board library signals when a request
// completes (see Overlapped.h). One owner; closed on destruction.
class CompletionEvent {
 public:
  CompletionEvent();  // unsignalled; throws std::system_error if none can be had
  ~CompletionEvent();
  CompletionEvent(const CompletionEvent&) = delete;
  CompletionEvent& operator=(const CompletionEvent&) = delete;

  std::intptr_t Handle() const noexcept { return handle_; }

 private:
  std::intptr_t handle_;
};

// The device handle a board library gives for collecting completions.
using DeviceHandle = std::uintptr_t;

// Collects the result of the request behind `overlapped`: takes its
// completion signal, after which the library is done with the request and
// its record and buffer may be released. With `wait`, waits without time
// limit for the completion. Returns true on success; false on failure, with
// the code in LastError() (0 when the failure gave none; 996 when not
// waiting and still outstanding).
bool GetOverlappedResult(DeviceHandle device, TOverlapped* overlapped, std::uint32_t* bytesTransferred,
                         bool wait);

// Asks the library to complete the request early (status 995) if it is
// still outstanding. Any thread; the completion is still to be collected.
void CancelIo(TOverlapped* overlapped);

// Stores a completion as a board library does (for the simulated board).
void CompleteOverlapped(TOverlapped* overlapped, bool success, std::uint32_t status,
                        std::uint32_t bytesTransferred);

// True once the library has completed the request; does not wait. The
// completion still has to be collected before the record is released.
bool HasCompleted(const TOverlapped* overlapped);

// True once GetOverlappedResult has collected the completion: the library
// no longer touches the request.
bool IsCollected(const TOverlapped* overlapped);

// True when the program has asked for the request to be cancelled.
bool IsCancelRequested(const TOverlapped* overlapped);

// The calling thread's last error code, as set by GetOverlappedResult.
std::uint32_t LastError();

enum class ThreadPriority { Normal, TimeCritical };

// Sets the calling thread's priority. TimeCritical is the highest priority
// of ordinary (not real-time) scheduling that the system allows; failures
// are silent.
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
