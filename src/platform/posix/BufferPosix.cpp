/*
 * Hands out zeroed C heap memory.
 */
#include <cstdlib>

#include "platform/Buffer.h"

namespace platform {

// Asking calloc for 0 bytes may give null without failure.
void* AllocBuffer(std::size_t bytes) noexcept { return std::calloc(bytes == 0 ? 1 : bytes, 1); }

void FreeBuffer(void* buffer) noexcept { std::free(buffer); }

}  // namespace platform
