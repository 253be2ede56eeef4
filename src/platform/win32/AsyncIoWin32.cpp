#include <windows.h>

#include <system_error>

#include "platform/AsyncIo.h"
#include "platform/win32/CancelMark.h"

namespace platform {
namespace {

thread_local std::uint32_t lastError = 0;

constexpr ULONG_PTR kStatusPending = 0x103;  // STATUS_PENDING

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
  // What a driver sees, and what a board library without one watches.
  win32::MarkCancel(overlapped);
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

}  // namespace platform
