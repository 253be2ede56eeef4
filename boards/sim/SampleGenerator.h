#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/SimExport.h"

namespace sim {

// Produces the board's sample words. The stream repeats every kScans scans,
// so one period of scan-ordered words is built up front and a buffer is
// filled by copying from it: generation costs no more than a memcpy.
class SIM_API SampleGenerator {
 public:
  static constexpr std::size_t kScans = 4096;

  SampleGenerator() { Configure(1, 0); }

  // Channels per scan as the acquisition control word selects them.
  static unsigned ChannelsFor(std::uint32_t acquisitionControl);

  // Rebuilds the period when the channel count (1 to 8) or gain changes.
  void Configure(unsigned channels, unsigned gain);

  // The `count` words from stream position `position` on, to `out` (any
  // alignment).
  void Fill(std::uint64_t position, void* out, std::size_t count) const;
  std::uint32_t WordAt(std::uint64_t position) const;

 private:
  unsigned channels_ = 0;
  unsigned gain_ = 0;
  std::vector<std::uint32_t> period_;
};

}  // namespace sim
