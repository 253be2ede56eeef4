#pragma once

#include <cstdint>

#include "format/SampleWord.h"

namespace format {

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

// The sample a word holds: the one decoding of a word for every reader.
constexpr Sample SampleOfWord(std::uint32_t word) {
  if (SampleWord::IsInvalid(word)) return Sample{0, 0, true};
  return Sample{SampleWord::Counts(word), static_cast<std::uint8_t>(SampleWord::Channel(word)), false};
}

// The little-endian word at `at`, as a Raw log holds it.
inline std::uint32_t WordAt(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace format
