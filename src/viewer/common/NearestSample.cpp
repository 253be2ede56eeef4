/*
 * Finds a channel's closest sample by walking outwards from the block that holds the word, first
 * back, then forward, decoding just blocks whose index entry lists the channel. The backward hit
 * bounds the forward walk, so the order of the two loops matters.
 */
#include "viewer/common/NearestSample.h"

#include <algorithm>
#include <vector>

#include "recording/Recording.h"

namespace viewer {

using recording::SampleBlock;

std::optional<Found> NearestOfChannel(const Recording& recording, std::uint64_t word, unsigned channel,
                                      std::uint64_t reach, std::uint64_t first, std::uint64_t last) {
  const auto& blocks = recording.Blocks();
  if (blocks.empty() || word >= last) return std::nullopt;
  // Subtracting at most `word` keeps the bound from wrapping below 0: word 10 with reach 32 gives
  // 0.
  const std::uint64_t low = std::max(first, word - std::min(word, reach));
  const std::uint64_t high = std::min(last, word + reach + 1);  // past the end
  std::vector<format::Sample> samples;
  std::optional<Found> before;
  std::optional<Found> after;
  const std::size_t start = recording.BlockOf(word);
  // At or before the word.
  for (std::size_t index = start + 1; index-- > 0 && !before;) {
    const SampleBlock& block = blocks[index];
    if (block.Words == 0) {
      // A Raw block not read yet: its place follows from its number.
      if ((index + 1) * std::uint64_t{Recording::kRawBlockWords} <= low) break;
      continue;
    }
    if (block.EndWord() <= low) break;
    if (!HasChannel(block.Present, channel) || block.FirstWord > word) continue;
    recording.DecodeBlock(index, samples);
    const std::uint64_t from = std::max(low, block.FirstWord);
    // The test comes before the decrement, so the loop ends even when `from` is 0.
    for (std::uint64_t w = std::min(word, block.EndWord() - 1) + 1; w-- > from;) {
      const auto at = static_cast<std::size_t>(w - block.FirstWord);
      if (at < samples.size() && !samples[at].Invalid && samples[at].Channel == channel) {
        before = Found{w, samples[at].Counts};
        break;
      }
    }
  }
  // After it, only as far as is nearer than what came before.
  for (std::size_t index = start; index < blocks.size() && !after; ++index) {
    const SampleBlock& block = blocks[index];
    if (block.Words == 0) {
      if (index * std::uint64_t{Recording::kRawBlockWords} >= high) break;
      continue;
    }
    const std::uint64_t nearest = std::max(block.FirstWord, word + 1);
    // A tie goes to the earlier sample: with word 100 and a hit at 96, a block beginning at 104 or
    // later cannot win. A hit on the word itself ends the walk at once.
    if (nearest >= high || (before && nearest - word >= word - before->Word)) break;
    if (!HasChannel(block.Present, channel) || block.EndWord() <= word + 1) continue;
    recording.DecodeBlock(index, samples);
    for (std::uint64_t w = std::max(word + 1, block.FirstWord); w < std::min(high, block.EndWord()); ++w) {
      const auto at = static_cast<std::size_t>(w - block.FirstWord);
      if (at < samples.size() && !samples[at].Invalid && samples[at].Channel == channel) {
        after = Found{w, samples[at].Counts};
        break;
      }
    }
  }
  // A block decoded above may still have its first match farther off than `before`, so the
  // distances are compared again.
  if (before && after) return after->Word - word < word - before->Word ? after : before;
  return before ? before : after;
}


}  // namespace viewer
