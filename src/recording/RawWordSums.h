#pragma once

#include <cstddef>
#include <cstdint>

#include "recording/SampleBlock.h"
#include "recording/SampleSums.h"

namespace recording {

// Adds `count` whole Raw words at `bytes` to `block` and `sums`, as
// SampleBlock::Add and SampleSums::Add would one by one. The whole index of
// a file waits on this loop, so it runs at a fraction of a nanosecond a
// word when the words follow a fixed scan, and a few cycles a word
// otherwise.
void AddRawWords(const std::uint8_t* bytes, std::size_t count, SampleBlock& block, SampleSums& sums);
// The same, the sums left out.
void AddRawWords(const std::uint8_t* bytes, std::size_t count, SampleBlock& block);

}  // namespace recording
