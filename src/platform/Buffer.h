#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Sample buffers: zero-filled blocks handed between threads by address.
// Whoever holds one releases it with FreeBuffer (or holds it in a BufferPtr).

// Returns a zero-filled block of `bytes`, or null when it cannot be had.
void* AllocBuffer(std::size_t bytes) noexcept;
void FreeBuffer(void* buffer) noexcept;

struct BufferDeleter {
  void operator()(void* buffer) const noexcept { FreeBuffer(buffer); }
};
using BufferPtr = std::unique_ptr<void, BufferDeleter>;

}  // namespace platform
