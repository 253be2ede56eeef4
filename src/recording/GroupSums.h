#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "recording/BlockIndexer.h"
#include "recording/SampleBlock.h"
#include "recording/SampleSums.h"

namespace recording {

// The sums of the samples of each group of the index (BlockGroup::kBlocks
// blocks), kept up as blocks are placed, so that the mean and RMS of a span
// of whole groups come without reading the file again. Per group only: per
// block they would weigh more than the rest of the index. A block's sums
// are added once, when it is first placed; a block placed again is either
// one not yet full (the last of a file that grew, the text block being
// filled), whose sums as last placed are kept here to be taken out, or the
// same block again (a sampled Raw block the pass in order reaches, a text
// block handed over once more as it closed). Anything else, a block read
// anew from a file cut short meanwhile, leaves its group's sums unknown
// until the index is built again.
class GroupSums {
 public:
  // `fullWords`: the words of a full block of the form.
  explicit GroupSums(std::uint32_t fullWords) : fullWords_(fullWords) {}

  void Clear();
  // Called before the index takes `placed` in place of `before`.
  void Put(const SampleBlock& before, const PlacedBlock& placed);
  // The sums of group `group`'s blocks with samples; null when unknown.
  const SampleSums* Of(std::size_t group) const;
  // The sums of block `index` as last placed, while it is not yet full
  // (none otherwise): what an indexer that goes on filling it starts from.
  SampleSums OpenBlock(std::size_t index) const;

 private:
  struct Group {
    SampleSums Sums;
    bool Known = true;
  };

  std::uint32_t fullWords_;
  std::vector<Group> groups_;
  // The blocks placed while not yet full; a few at most.
  std::map<std::size_t, SampleSums> open_;
};

}  // namespace recording
