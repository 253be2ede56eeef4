#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Env.h"

namespace recording {

// Reads until `into` is full or the input ends; returns the bytes read. A
// read may return less than asked (a pipe, a file still growing), so one
// call is not enough to fill a buffer.
inline std::size_t ReadFull(platform::ReadableFile& in, std::span<std::uint8_t> into) {
  std::size_t got = 0;
  while (got < into.size()) {
    const std::size_t n = in.Read(into.subspan(got));
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace recording
