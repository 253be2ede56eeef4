#pragma once

// Small buffers of sample words for the writer's tests.

#include <cstdint>
#include <vector>

#include "logging/SampleBuffer.h"
#include "platform/Buffer.h"

namespace logging::test_buffers {

inline constexpr std::uint32_t kBufferBytes = 64;

// A buffer of 16 words (or the first `bytes` of them), all holding `seed` +
// their position, channel from the position.
inline SampleBuffer MakeBuffer(std::uint32_t seed, std::uint32_t bytes = kBufferBytes) {
  SampleBuffer buffer{platform::BufferPtr(platform::AllocBuffer(kBufferBytes)), bytes};
  auto* words = static_cast<std::uint32_t*>(buffer.Data.get());
  for (std::uint32_t i = 0; i < kBufferBytes / 4; ++i) words[i] = ((i % 8) << 20) | ((seed * 16 + i) & 0xFFFF);
  return buffer;
}

inline std::vector<std::uint8_t> BufferBytes(std::uint32_t seed, std::uint32_t bytes = kBufferBytes) {
  const SampleBuffer buffer = MakeBuffer(seed, bytes);
  const auto view = buffer.View();
  return {view.begin(), view.end()};
}

}  // namespace logging::test_buffers
