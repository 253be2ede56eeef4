#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "sim/SampleGenerator.h"

namespace sim {

// Faults placed at stream positions, patched into a buffer after it has been
// filled from the generator.
class Injections {
 public:
  void AddInvalidWord(std::uint64_t position, std::uint32_t word);
  void AddChannelSlip(std::uint64_t position);
  void Clear() { byPosition_.clear(); }

  // Patches the `count` words at `out`, which hold the stream from
  // `position` on.
  void Apply(const SampleGenerator& generator, std::uint64_t position, void* out, std::size_t count) const;

 private:
  struct Injection {
    bool slip;
    std::uint32_t word;
  };
  std::map<std::uint64_t, Injection> byPosition_;
};

}  // namespace sim
