/*
 * Keeps overrides for single stream words, keyed by position, and writes those that fall inside a
 * filled buffer over the words already there.
 */
#include "sim/Injections.h"

#include <cstring>

namespace sim {

void Injections::AddInvalidWord(std::uint64_t position, std::uint32_t word) {
  byPosition_[position] = Injection{false, word | 0x80000000u};
}

void Injections::AddChannelSlip(std::uint64_t position) { byPosition_[position] = Injection{true, 0}; }

void Injections::Apply(const SampleGenerator& generator, std::uint64_t position, void* out,
                       std::size_t count) const {
  auto* words = static_cast<unsigned char*>(out);
  // The subtraction cannot wrap, since lower_bound yields keys at or above position; position 100
  // with count 10 covers keys 100 to 109.
  for (auto it = byPosition_.lower_bound(position); it != byPosition_.end() && it->first - position < count;
       ++it) {
    const std::uint32_t word = it->second.slip ? generator.WordAt(it->first + 1) : it->second.word;
    std::memcpy(words + (it->first - position) * sizeof word, &word, sizeof word);
  }
}

}  // namespace sim
