#include <windows.h>

#include "platform/BoardCompletion.h"
#include "platform/win32/CancelMark.h"

namespace platform {
namespace {

constexpr ULONG_PTR kStatusPending = 0x103;  // STATUS_PENDING
// A Windows error code carried as a failing NTSTATUS (facility NTWIN32):
// GetOverlappedResult gives the code back from GetLastError.
constexpr ULONG_PTR kNtWin32Failure = 0xC0070000;

}  // namespace

// The library holds its own handle of the request's event, as the system
// holds a reference to it, so signalling after the program has closed its
// handle (it may, once it sees the request completed) touches nobody else's.
CompletionSignal BeginRequest(TOverlapped* overlapped) {
  HANDLE own = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), overlapped->hEvent, ::GetCurrentProcess(), &own, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  // As the system does when it issues a request.
  if (own != nullptr) ::ResetEvent(own);
  overlapped->InternalHigh = 0;
  ::InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&overlapped->Internal),
                               reinterpret_cast<void*>(kStatusPending));
  return reinterpret_cast<CompletionSignal>(own);
}

void CompleteOverlapped(TOverlapped* overlapped, CompletionSignal signal, bool success, std::uint32_t status,
                        std::uint32_t bytesTransferred) {
  overlapped->InternalHigh = bytesTransferred;
  // Codes above 16 bits cannot travel this way; none of the board's does.
  const ULONG_PTR internal = success ? 0 : kNtWin32Failure | (status & 0xFFFFu);
  // The last store into the record: the program may release it from here on.
  ::InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&overlapped->Internal),
                               reinterpret_cast<void*>(internal));
  const auto own = reinterpret_cast<HANDLE>(signal);
  if (own != nullptr) {
    ::SetEvent(own);
    ::CloseHandle(own);
  }
}

bool IsCancelRequested(const TOverlapped* overlapped) { return win32::IsMarkedCancel(overlapped); }

}  // namespace platform
