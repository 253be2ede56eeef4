#include "viewer/common/Decimation.h"

#include <algorithm>

#include "recording/Recording.h"

namespace viewer {

using recording::BlockGroup;
using recording::SampleBlock;

namespace {

void Widen(ColumnExtent& extent, std::int16_t low, std::int16_t high) {
  if (!extent.Present) {
    extent = ColumnExtent{low, high, true};
    return;
  }
  extent.Min = std::min(extent.Min, low);
  extent.Max = std::max(extent.Max, high);
}

bool HasSamples(const DecimatedView& view, unsigned column) {
  for (const auto& channel : view.Channels) {
    if (channel[column].Present) return true;
  }
  return false;
}

// A column still loading that holds no sample yet shows the samples of the
// nearest one that does: the blocks sampled over a file not yet read give a
// coarse picture of all of it, which fills in as the rest comes.
void FillFromNearest(DecimatedView& view) {
  std::vector<int> source(view.Columns, -1);
  int last = -1;
  for (unsigned column = 0; column < view.Columns; ++column) {
    if (HasSamples(view, column)) last = static_cast<int>(column);
    source[column] = last;
  }
  int next = -1;
  for (unsigned column = view.Columns; column-- > 0;) {
    if (HasSamples(view, column)) {
      next = static_cast<int>(column);
      continue;
    }
    if (!view.Loading[column]) continue;
    const int before = source[column];
    const int from = before < 0 || (next >= 0 && next - static_cast<int>(column) < static_cast<int>(column) - before)
                         ? next
                         : before;
    if (from < 0) continue;
    for (auto& channel : view.Channels) channel[column] = channel[static_cast<unsigned>(from)];
  }
}

void MarkLoading(DecimatedView& view, std::uint64_t from, std::uint64_t to) {
  if (from >= to) return;
  for (unsigned column = view.ColumnOf(from); column <= view.ColumnOf(to - 1); ++column) view.Loading[column] = true;
}

// Widens `column` to the counts a block holds per channel.
void WidenByBlock(DecimatedView& view, unsigned column, const SampleBlock& block) {
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (HasChannel(block.Present, c)) Widen(view.Channels[c][column], block.Min[c], block.Max[c]);
  }
}

// A block (or group) that falls into one column whole, taken from the
// index; false when it must be decoded.
bool TakeWhole(DecimatedView& view, const SampleBlock& block) {
  if (block.FirstWord < view.First || block.EndWord() > view.Last) return false;
  const unsigned column = view.ColumnOf(block.FirstWord);
  if (column != view.ColumnOf(block.EndWord() - 1)) return false;
  view.Invalid[column] += block.Invalid;
  WidenByBlock(view, column, block);
  return true;
}

// Marks what a text file has not indexed yet, shows there the lines
// sampled over it, and fills the empty columns still loading.
DecimatedView Finish(const Recording& file, DecimatedView& view) {
  // A text file's samples past those indexed: still loading.
  const std::uint64_t indexed = file.IndexedWords();
  if (indexed < view.Last) {
    MarkLoading(view, std::max(view.First, indexed), view.Last);
    for (const SampleBlock& block : file.Preview()) {
      if (block.FirstWord < std::max(view.First, indexed) || block.FirstWord >= view.Last) continue;
      WidenByBlock(view, view.ColumnOf(block.FirstWord), block);
    }
  }
  FillFromNearest(view);
  return std::move(view);
}

}  // namespace

DecimatedView Decimate(const Recording& file, std::uint64_t first, std::uint64_t last, unsigned columns) {
  DecimatedView view;
  last = std::min(last, file.WordCount());
  view.First = first;
  view.Last = last;
  view.Columns = columns;
  for (auto& channel : view.Channels) channel.assign(columns, ColumnExtent{});
  view.Invalid.assign(columns, 0);
  view.Loading.assign(columns, false);
  if (first >= last || columns == 0) return view;

  const auto& blocks = file.Blocks();
  const auto& groups = file.Groups();
  std::vector<format::Sample> samples;
  const std::size_t firstBlock = file.BlockOf(first);
  for (std::size_t group = firstBlock / BlockGroup::kBlocks; group < groups.size(); ++group) {
    const BlockGroup& summed = groups[group];
    const std::size_t groupFirstBlock = group * BlockGroup::kBlocks;
    if (summed.Filled == 0) {
      // Raw blocks not read yet (the only empty ones): their place follows
      // from their numbers.
      const std::uint64_t groupFirst = std::uint64_t{groupFirstBlock} * Recording::kRawBlockWords;
      if (groupFirst >= last) break;
      MarkLoading(view, std::max(first, groupFirst),
                  std::min(last, groupFirst + std::uint64_t{summed.Count} * Recording::kRawBlockWords));
      continue;
    }
    const SampleBlock& whole = summed.Summary;
    if (summed.Filled == summed.Count) {
      if (whole.FirstWord >= last) break;
      if (TakeWhole(view, whole)) continue;
    }
    const std::size_t from = std::max(firstBlock, groupFirstBlock);
    const std::size_t to = groupFirstBlock + summed.Count;
    for (std::size_t index = from; index < to; ++index) {
      const SampleBlock& block = blocks[index];
      if (block.Words == 0) {
        const std::uint64_t blockFirst = std::uint64_t{index} * Recording::kRawBlockWords;
        if (blockFirst >= last) return Finish(file, view);
        MarkLoading(view, std::max(first, blockFirst), std::min(last, blockFirst + Recording::kRawBlockWords));
        continue;
      }
      if (block.FirstWord >= last) return Finish(file, view);
      if (TakeWhole(view, block)) continue;
      file.DecodeBlock(index, samples);
      const std::uint64_t fromWord = std::max(first, block.FirstWord);
      const std::uint64_t toWord = std::min(last, block.EndWord());
      for (std::uint64_t word = fromWord; word < toWord; ++word) {
        const format::Sample& sample = samples[static_cast<std::size_t>(word - block.FirstWord)];
        const unsigned column = view.ColumnOf(word);
        if (sample.Invalid) {
          ++view.Invalid[column];
        } else {
          Widen(view.Channels[sample.Channel][column], sample.Counts, sample.Counts);
        }
      }
    }
  }
  return Finish(file, view);
}

}  // namespace viewer
