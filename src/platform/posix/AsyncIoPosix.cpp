// Both sides of an asynchronous request's record (platform/Overlapped.h):
// the program's, which issues it and waits (AsyncIo.h), and the board
// library's, which completes it (BoardCompletion.h).
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/AsyncIo.h"
#include "platform/BoardCompletion.h"

namespace platform {

namespace {

// The record's flags are shared between the program's threads and the
// board library's; they are read and written atomically in place.
std::atomic_ref<std::uint32_t> Field(std::uint32_t& field) { return std::atomic_ref<std::uint32_t>(field); }

std::uint32_t Load(const std::uint32_t& field) {
  // atomic_ref needs a non-const reference; loading does not modify.
  return Field(const_cast<std::uint32_t&>(field)).load(std::memory_order_acquire);
}

thread_local std::uint32_t lastError = 0;

// Blocks until the eventfd holds a signal, and takes one.
bool TakeSignal(std::intptr_t handle) {
  const int fd = static_cast<int>(handle);
  for (;;) {
    std::uint64_t value = 0;
    const ssize_t n = ::read(fd, &value, sizeof value);
    if (n == static_cast<ssize_t>(sizeof value)) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
}

}  // namespace

// A semaphore eventfd: each completion's signal is taken on its own.
CompletionEvent::CompletionEvent() : handle_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE)) {
  if (handle_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

CompletionEvent::~CompletionEvent() { ::close(static_cast<int>(handle_)); }

void CompletionEvent::AttachTo(TOverlapped* overlapped) const noexcept { overlapped->hEvent = handle_; }

bool GetOverlappedResult(DeviceHandle /*device*/, TOverlapped* overlapped, std::uint32_t* bytesTransferred,
                         bool wait) {
  if (overlapped->Collected == 0) {
    if (!wait && Load(overlapped->Completed) == 0) {
      lastError = 996;  // still outstanding
      return false;
    }
    // The signal is the library's last touch: once it is taken the record
    // is ours again.
    if (!TakeSignal(overlapped->hEvent)) {
      lastError = static_cast<std::uint32_t>(errno);
      return false;
    }
    overlapped->Collected = 1;
  }
  Load(overlapped->Completed);  // pairs with the library's release store
  if (bytesTransferred != nullptr) *bytesTransferred = overlapped->BytesTransferred;
  if (overlapped->Result != 0) return true;
  lastError = overlapped->Status;
  return false;
}

void CancelIo(DeviceHandle /*device*/, TOverlapped* overlapped) { Field(overlapped->CancelRequested).store(1, std::memory_order_release); }

bool HasCompleted(const TOverlapped* overlapped) { return Load(overlapped->Completed) != 0; }

bool IsCollected(const TOverlapped* overlapped) { return overlapped->Collected != 0; }

std::uint32_t LastError() { return lastError; }

// The eventfd is the program's, and stays open until the program has taken
// the signal, so the library needs no hold of its own.
CompletionSignal BeginRequest(TOverlapped* overlapped) { return overlapped->hEvent; }

void CompleteOverlapped(TOverlapped* overlapped, CompletionSignal event, bool success, std::uint32_t status,
                        std::uint32_t bytesTransferred) {
  overlapped->Result = success ? 1u : 0u;
  overlapped->Status = status;
  overlapped->BytesTransferred = bytesTransferred;
  Field(overlapped->Completed).store(1, std::memory_order_release);
  const std::uint64_t one = 1;
  // A full counter (2^64 - 2 signals) cannot happen here; nothing to report.
  (void)!::write(static_cast<int>(event), &one, sizeof one);
}

bool IsCancelRequested(const TOverlapped* overlapped) { return Load(overlapped->CancelRequested) != 0; }

}  // namespace platform
