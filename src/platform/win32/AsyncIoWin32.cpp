// Both sides of an asynchronous request's record (platform/Overlapped.h):
// the program's, which issues it and waits (AsyncIo.h), and the board
// library's, which completes it (BoardCompletion.h).
#include <windows.h>

#include <system_error>

#include "platform/AsyncIo.h"
#include "platform/BoardCompletion.h"

namespace platform {

namespace {

// A cancel is asked for in two ways: CancelIoEx on the device, which a
// board library with a kernel driver sees, and this mark in the record's
// OffsetHigh, which a library without one (the simulated board) watches.
// A device request has no file offset, so the field is free once issued.
constexpr LONG kCancelMark = 0x43414E43;  // "CANC"

thread_local std::uint32_t lastError = 0;

constexpr ULONG_PTR kStatusPending = 0x103;  // STATUS_PENDING

// A Windows error code carried as a failing NTSTATUS (facility NTWIN32):
// GetOverlappedResult gives the code back from GetLastError.
constexpr ULONG_PTR kNtWin32Failure = 0xC0070000;

}  // namespace

// An auto-reset event: each completion's signal is taken by its wait.
CompletionEvent::CompletionEvent()
    : handle_(reinterpret_cast<std::intptr_t>(::CreateEventW(nullptr, FALSE, FALSE, nullptr))) {
  if (handle_ == 0) throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "CreateEvent");
}

CompletionEvent::~CompletionEvent() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void CompletionEvent::AttachTo(TOverlapped* overlapped) const noexcept {
  overlapped->hEvent = reinterpret_cast<HANDLE>(handle_);
}

bool GetOverlappedResult(DeviceHandle device, TOverlapped* overlapped, std::uint32_t* bytesTransferred,
                         bool wait) {
  DWORD transferred = 0;
  const BOOL ok = ::GetOverlappedResult(reinterpret_cast<HANDLE>(device), overlapped, &transferred, wait ? TRUE : FALSE);
  lastError = ok ? 0 : ::GetLastError();
  // A request ended early reports what it had received as well.
  if (bytesTransferred != nullptr) {
    *bytesTransferred = HasCompleted(overlapped) ? static_cast<std::uint32_t>(overlapped->InternalHigh) : 0;
  }
  return ok != FALSE;
}

void CancelIo(DeviceHandle device, TOverlapped* overlapped) {
  ::InterlockedExchange(reinterpret_cast<volatile LONG*>(&overlapped->OffsetHigh), kCancelMark);
  ::CancelIoEx(reinterpret_cast<HANDLE>(device), overlapped);
}

bool HasCompleted(const TOverlapped* overlapped) {
  return ::InterlockedCompareExchangePointer(
             reinterpret_cast<void* volatile*>(const_cast<ULONG_PTR*>(&overlapped->Internal)), nullptr, nullptr) !=
         reinterpret_cast<void*>(kStatusPending);
}

// The system's completion is whole once Internal is stored: nothing of the
// program's is touched after that.
bool IsCollected(const TOverlapped* overlapped) { return HasCompleted(overlapped); }

std::uint32_t LastError() { return lastError; }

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

bool IsCancelRequested(const TOverlapped* overlapped) {
  return ::InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(const_cast<DWORD*>(&overlapped->OffsetHigh)),
                                      0, 0) == kCancelMark;
}

}  // namespace platform
