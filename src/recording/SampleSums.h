#pragma once

#include <array>
#include <cstdint>

#include "format/Sample.h"

namespace recording {

// One channel's valid samples over a run: how many, their sum and the sum
// of their squares, from which a mean and an RMS over any span of whole
// runs add up. A group's 2^18 words square to at most 2^48: 64 bits hold a
// group with room to spare; spans of many groups add up in double.
struct ChannelSums {
  std::uint64_t Count = 0;
  std::int64_t Sum = 0;
  std::uint64_t Squares = 0;
};

struct SampleSums {
  std::array<ChannelSums, format::kChannels> Channels{};

  void Add(const format::Sample& sample) {
    if (sample.Invalid) return;
    ChannelSums& c = Channels[sample.Channel];
    const std::int32_t counts = sample.Counts;
    ++c.Count;
    c.Sum += counts;
    c.Squares += static_cast<std::uint64_t>(counts * counts);
  }
  void Add(const SampleSums& other) {
    for (unsigned c = 0; c < format::kChannels; ++c) {
      Channels[c].Count += other.Channels[c].Count;
      Channels[c].Sum += other.Channels[c].Sum;
      Channels[c].Squares += other.Channels[c].Squares;
    }
  }
  // Takes out what Add(other) put in.
  void Subtract(const SampleSums& other) {
    for (unsigned c = 0; c < format::kChannels; ++c) {
      Channels[c].Count -= other.Channels[c].Count;
      Channels[c].Sum -= other.Channels[c].Sum;
      Channels[c].Squares -= other.Channels[c].Squares;
    }
  }
};

}  // namespace recording
