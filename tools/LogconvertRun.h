#pragma once

#include <cstddef>
#include <cstdint>

#include "LogconvertOptions.h"
#include "platform/Env.h"

namespace logconvert {

// What a conversion left out at the end of its input; the words before
// are converted and the output written all the same.
struct LeftOut {
  // Part of a word cut off at the end (0 to 3 bytes).
  std::size_t CutBytes = 0;
  // The zero words before it, what a power cut can leave (recording::ZeroTail).
  std::uint64_t ZeroTailBytes = 0;

  bool Any() const { return CutBytes > 0 || ZeroTailBytes > 0; }
};

// Converts options.Input as `options` asks, reading and writing on `env`. Throws RunError,
// platform::FileError (reading the input, writing the output) and
// UsageError.
LeftOut Run(const Options& options, platform::Env& env);

}  // namespace logconvert
