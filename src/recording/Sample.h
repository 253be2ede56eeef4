#pragma once

#include <cstdint>

namespace recording {

// One sample word as a reader of a recording sees it: the channel and
// counts of a valid word, or an invalid word (which carries no sample, only
// its place).
struct Sample {
  std::int16_t Counts = 0;
  std::uint8_t Channel = 0;
  bool Invalid = false;

  friend bool operator==(const Sample&, const Sample&) = default;
};

inline constexpr unsigned kChannels = 8;

}  // namespace recording
