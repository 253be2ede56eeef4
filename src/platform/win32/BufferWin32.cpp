#include <windows.h>

#include "platform/Buffer.h"

namespace platform {

// The local heap, zero-filled, as the board's buffers have always come.
void* AllocBuffer(std::size_t bytes) noexcept { return ::LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes == 0 ? 1 : bytes); }

void FreeBuffer(void* buffer) noexcept {
  if (buffer != nullptr) ::LocalFree(buffer);
}

}  // namespace platform
