#include <unistd.h>

#include <cstdint>

#include "platform/BoardCompletion.h"
#include "platform/posix/OverlappedFields.h"

namespace platform {

using posix::Field;
using posix::Load;

void CompleteOverlapped(TOverlapped* overlapped, bool success, std::uint32_t status,
                        std::uint32_t bytesTransferred) {
  const std::intptr_t event = overlapped->hEvent;  // the record may go once Completed is seen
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
