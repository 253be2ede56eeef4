/*
 * Keeps running sums per group of blocks while blocks are placed and replaced. Put adds each block
 * once, using open_ to remember what a block not yet full contributed; Of and OpenBlock read the
 * results back.
 */
#include "recording/GroupSums.h"

#include <algorithm>

namespace recording {

namespace {

bool SameBlock(const SampleBlock& a, const SampleBlock& b) {
  return a.Offset == b.Offset && a.FirstWord == b.FirstWord && a.Words == b.Words && a.Invalid == b.Invalid &&
         a.Present == b.Present && a.Min == b.Min && a.Max == b.Max;
}

}  // namespace

void GroupSums::Clear() {
  groups_.clear();
  open_.clear();
}

void GroupSums::Put(const SampleBlock& before, const PlacedBlock& placed) {
  const std::size_t group = placed.Index / BlockGroup::kBlocks;
  if (group >= groups_.size()) groups_.resize(group + 1);
  Group& into = groups_[group];
  const auto open = open_.find(placed.Index);
  if (open != open_.end()) {
    into.Sums.Subtract(open->second);
    into.Sums.Add(placed.Sums);
    // Erased so that the emplace below can store the new sums, as emplace leaves an existing key
    // alone. A block going from 100 words to 150 thus counts as 150, not 250.
    open_.erase(open);
  } else if (before.Words == 0) {
    into.Sums.Add(placed.Sums);
  } else if (!SameBlock(before, placed.Block)) {
    // Later calls of Put never set this back; only Clear drops the group.
    into.Known = false;
  }
  if (placed.Block.Words < fullWords_) open_.emplace(placed.Index, placed.Sums);
}

const SampleSums* GroupSums::Of(std::size_t group) const {
  // A group no block was placed in holds no samples.
  static const SampleSums kNone;
  if (group >= groups_.size()) return &kNone;
  // The pointer leads into groups_, so a Put that grows it, or Clear, invalidates it.
  return groups_[group].Known ? &groups_[group].Sums : nullptr;
}

SampleSums GroupSums::OpenBlock(std::size_t index) const {
  const auto open = open_.find(index);
  return open == open_.end() ? SampleSums{} : open->second;
}

}  // namespace recording
