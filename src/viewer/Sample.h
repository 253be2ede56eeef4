#pragma once

#include <cstdint>

namespace viewer {

// One sample word as the viewer plots it: the channel and counts of a valid
// word, or an invalid word (which carries no sample, only its place).
struct Sample {
  std::int16_t Counts = 0;
  std::uint8_t Channel = 0;
  bool Invalid = false;

  friend bool operator==(const Sample&, const Sample&) = default;
};

inline constexpr unsigned kChannels = 8;

}  // namespace viewer
