/*
 * Reduces a range of a recording's words to one lowest and highest value per channel and column,
 * for drawing. A block that falls within a single column is answered from its summary alone; only
 * blocks that straddle columns or the range's ends are decoded word by word.
 */
#include "viewer/Decimation.h"

#include <algorithm>

#include "viewer/Recording.h"

namespace viewer {

namespace {

// The first pair replaces the extent, whose initial bounds mean nothing until Present is set.
void Widen(ColumnExtent& extent, std::int16_t low, std::int16_t high) {
  if (!extent.Present) {
    extent = ColumnExtent{low, high, true};
    return;
  }
  extent.Min = std::min(extent.Min, low);
  extent.Max = std::max(extent.Max, high);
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
  // An empty range still returns every column, sized and blank.
  if (first >= last || columns == 0) return view;

  const auto& blocks = file.Blocks();
  std::vector<recording::Sample> samples;
  for (std::size_t index = file.BlockOf(first); index < blocks.size(); ++index) {
    const SampleBlock& block = blocks[index];
    if (block.FirstWord >= last) break;
    if (block.Words == 0) {
      // A Raw block not read yet: its place is known, its samples are not.
      const std::uint64_t from = std::max(first, block.FirstWord);
      const std::uint64_t to = std::min(last, block.FirstWord + Recording::kRawBlockWords);
      // `to` is exclusive, so the last column marked is that of word to - 1.
      if (from < to) {
        for (unsigned column = view.ColumnOf(from); column <= view.ColumnOf(to - 1); ++column) view.Loading[column] = true;
      }
      continue;
    }
    const bool inside = block.FirstWord >= first && block.EndWord() <= last;
    // Relies on ColumnOf never falling as the word rises: if both ends share a column, so does
    // everything between.
    if (inside && view.ColumnOf(block.FirstWord) == view.ColumnOf(block.EndWord() - 1)) {
      const unsigned column = view.ColumnOf(block.FirstWord);
      view.Invalid[column] += block.Invalid;
      for (unsigned c = 0; c < recording::kChannels; ++c) {
        if ((block.Present >> c) & 1u) Widen(view.Channels[c][column], block.Min[c], block.Max[c]);
      }
      continue;
    }
    file.DecodeBlock(index, samples);
    const std::uint64_t from = std::max(first, block.FirstWord);
    const std::uint64_t to = std::min(last, block.EndWord());
    for (std::uint64_t word = from; word < to; ++word) {
      // `samples` begins at the block's first word, not the range's: for a block from word 1000
      // and a range from 1200, the first one used is samples[200].
      const recording::Sample& sample = samples[word - block.FirstWord];
      const unsigned column = view.ColumnOf(word);
      if (sample.Invalid) {
        ++view.Invalid[column];
      } else {
        Widen(view.Channels[sample.Channel][column], sample.Counts, sample.Counts);
      }
    }
  }
  return view;
}

}  // namespace viewer
