#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/Sample.h"

namespace recording {

// A run of consecutive samples of a recording with where it starts in the
// file and what it holds per channel: the compact index that lets a whole
// recording be drawn without reading it again.
struct SampleBlock {
  std::uint64_t Offset = 0;     // file offset of its first word or line
  std::uint64_t FirstWord = 0;  // sample number of its first word
  std::uint32_t Words = 0;
  std::uint32_t Invalid = 0;
  std::uint8_t Present = 0;     // bit c: channel c has a sample here
  std::array<std::int16_t, format::kChannels> Min{};
  std::array<std::int16_t, format::kChannels> Max{};

  std::uint64_t EndWord() const { return FirstWord + Words; }

  // Takes in what `other`, the block after this one's samples, holds.
  void Merge(const SampleBlock& other) {
    Words += other.Words;
    Invalid += other.Invalid;
    for (unsigned c = 0; c < format::kChannels; ++c) {
      const auto bit = static_cast<std::uint8_t>(1u << c);
      if ((other.Present & bit) == 0) continue;
      if ((Present & bit) == 0) {
        Min[c] = other.Min[c];
        Max[c] = other.Max[c];
      } else {
        Min[c] = other.Min[c] < Min[c] ? other.Min[c] : Min[c];
        Max[c] = other.Max[c] > Max[c] ? other.Max[c] : Max[c];
      }
      Present = static_cast<std::uint8_t>(Present | bit);
    }
  }

  void Add(const format::Sample& sample) {
    ++Words;
    if (sample.Invalid) {
      ++Invalid;
      return;
    }
    const unsigned c = sample.Channel;
    const auto bit = static_cast<std::uint8_t>(1u << c);
    if ((Present & bit) == 0) {
      Present = static_cast<std::uint8_t>(Present | bit);
      Min[c] = Max[c] = sample.Counts;
    } else if (sample.Counts < Min[c]) {
      Min[c] = sample.Counts;
    } else if (sample.Counts > Max[c]) {
      Max[c] = sample.Counts;
    }
  }
};

// A run of consecutive blocks of the index summed up, so that a picture of
// a large span (and of a Raw file not read yet) takes one look per group
// instead of one per block.
struct BlockGroup {
  static constexpr std::size_t kBlocks = 256;

  // Its blocks with samples together; meaningful as a span of samples once
  // every block of the group is filled.
  SampleBlock Summary;
  std::uint32_t Filled = 0;  // blocks with samples
  std::uint32_t Count = 0;   // blocks in the group
};

}  // namespace recording
