#include "recording/SpanStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "recording/Recording.h"

namespace recording {

SpanStatistics StatisticsOf(const Recording& recording, std::uint64_t first, std::uint64_t last) {
  struct Sums {
    std::uint64_t Count = 0;
    std::int64_t Sum = 0;
    double Squares = 0;
    std::int16_t Min = 0;
    std::int16_t Max = 0;
  };
  std::array<Sums, format::kChannels> sums{};
  SpanStatistics out;
  const std::uint64_t indexed = std::min(last, recording.IndexedWords());
  out.Unread = last > indexed ? last - std::max(first, indexed) : 0;
  last = indexed;
  std::vector<format::Sample> samples;
  for (std::uint64_t word = first; word < last;) {
    const std::size_t index = recording.BlockOf(word);
    const SampleBlock& block = recording.Blocks()[index];
    if (block.Words == 0 || block.EndWord() <= word) {
      out.Unread += last - word;  // a Raw block not read yet, and those after it
      break;
    }
    recording.DecodeBlock(index, samples);
    // Fewer samples than the block had when the file was cut short since.
    const std::uint64_t end = std::min({last, block.EndWord(), block.FirstWord + samples.size()});
    if (end <= word) break;
    for (std::uint64_t w = word; w < end; ++w) {
      const format::Sample& s = samples[static_cast<std::size_t>(w - block.FirstWord)];
      if (s.Invalid) continue;
      Sums& c = sums[s.Channel];
      if (c.Count == 0 || s.Counts < c.Min) c.Min = s.Counts;
      if (c.Count == 0 || s.Counts > c.Max) c.Max = s.Counts;
      ++c.Count;
      c.Sum += s.Counts;
      c.Squares += static_cast<double>(s.Counts) * s.Counts;
    }
    word = end;
  }
  for (unsigned c = 0; c < format::kChannels; ++c) {
    const Sums& from = sums[c];
    SpanFigures& to = out.Channels[c];
    to.Count = from.Count;
    if (from.Count == 0) continue;
    to.Min = from.Min;
    to.Max = from.Max;
    const auto n = static_cast<double>(from.Count);
    to.Mean = static_cast<double>(from.Sum) / n;
    to.Rms = std::sqrt(from.Squares / n);
  }
  return out;
}

}  // namespace recording
