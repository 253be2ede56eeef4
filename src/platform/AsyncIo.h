#pragma once

// The program's side of asynchronous board requests: the completion event
// it puts into each request's record (see Overlapped.h for the record and
// the order in which a board library completes it), collecting a completion,
// and asking for a request to be cancelled.
//
// A record, its buffer and its event belong to the board library from the
// moment the request is queued until GetOverlappedResult has collected the
// completion (IsCollected); only then may the program reuse or release them.

#include <cstdint>

#include "platform/Overlapped.h"

namespace platform {

// An auto-reset event that a board library signals when a request
// completes. One owner; closed on destruction.
class CompletionEvent {
 public:
  CompletionEvent();  // unsignalled; throws std::system_error if none can be had
  ~CompletionEvent();
  CompletionEvent(const CompletionEvent&) = delete;
  CompletionEvent& operator=(const CompletionEvent&) = delete;

  // Makes this the event the request behind `overlapped` is signalled on.
  void AttachTo(TOverlapped* overlapped) const noexcept;
  // The system's handle (an eventfd on Linux, an event HANDLE on Windows).
  std::intptr_t Handle() const noexcept { return handle_; }

 private:
  std::intptr_t handle_;
};

// The device handle a board library gives for collecting completions.
using DeviceHandle = std::uintptr_t;

// Collects the result of the request behind `overlapped`: takes its
// completion signal, after which the library is done with the request. With
// `wait`, waits without time limit for the completion. Returns true on
// success; false on failure, with the code in LastError() (0 when the
// failure gave none; 996 when not waiting and still outstanding). The bytes
// the library reported are stored in `*bytesTransferred` (if not null)
// whether or not the request succeeded. The calling thread only.
bool GetOverlappedResult(DeviceHandle device, TOverlapped* overlapped, std::uint32_t* bytesTransferred,
                         bool wait);

// Asks the library to complete the request early (status 995) if it is
// still outstanding. Any thread; the completion is still to be collected.
void CancelIo(DeviceHandle device, TOverlapped* overlapped);

// True once the library has completed the request; does not wait. The
// completion still has to be collected before the record is released.
bool HasCompleted(const TOverlapped* overlapped);

// True once GetOverlappedResult has collected the completion: the library
// no longer touches the request.
bool IsCollected(const TOverlapped* overlapped);

// The calling thread's last error code, as set by GetOverlappedResult.
std::uint32_t LastError();

}  // namespace platform
