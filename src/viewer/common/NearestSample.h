#pragma once

// A channel's sample nearest a sample number, as the readout and the
// markers tell it: a lane's value under the pointer or at a marker.

#include <cstdint>
#include <optional>

#include "viewer/common/Decimation.h"

namespace viewer {

struct Found {
  std::uint64_t Word = 0;
  std::int16_t Counts = 0;
};

// The sample of `channel` nearest to `word` within `reach` words either side
// (and within [first, last)); the earlier of two as near. Blocks without
// the channel are passed over from the index.
std::optional<Found> NearestOfChannel(const Recording& recording, std::uint64_t word, unsigned channel,
                                      std::uint64_t reach, std::uint64_t first, std::uint64_t last);

}  // namespace viewer
