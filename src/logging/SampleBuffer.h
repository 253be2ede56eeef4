#pragma once

#include <cstdint>
#include <span>

#include "platform/Buffer.h"

namespace logging {

// A block of sample words on its way from the transfer thread to the writer,
// with its one owner. `Bytes` is how much of it holds words: the run's whole
// buffer size, or less for the last buffer of a run that a stop cut short.
struct SampleBuffer {
  platform::BufferPtr Data;
  std::uint32_t Bytes = 0;

  explicit operator bool() const noexcept { return Data != nullptr; }
  std::span<const std::uint8_t> View() const noexcept {
    return {static_cast<const std::uint8_t*>(Data.get()), Data ? Bytes : 0u};
  }
};

}  // namespace logging
