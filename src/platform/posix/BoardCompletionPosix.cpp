#include <unistd.h>

#include <cstdint>

#include "platform/BoardCompletion.h"
#include "platform/posix/OverlappedFields.h"

namespace platform {

using posix::Field;
using posix::Load;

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
