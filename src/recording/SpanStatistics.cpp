#include "recording/SpanStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "recording/Recording.h"

namespace recording {

namespace {

// The figures being added up, per channel.
class SpanSums {
 public:
  void Add(const format::Sample& sample) {
    if (sample.Invalid) return;
    Channel& c = channels_[sample.Channel];
    const std::int32_t counts = sample.Counts;
    c.Extremes(sample.Counts, sample.Counts);
    ++c.Count;
    c.Sum += counts;
    c.Squares += static_cast<double>(counts * counts);
  }
  // A group's blocks with samples, from the index.
  void Add(const SampleBlock& summary, const SampleSums& sums) {
    for (unsigned c = 0; c < format::kChannels; ++c) {
      if ((summary.Present & (1u << c)) == 0) continue;
      Channel& into = channels_[c];
      into.Extremes(summary.Min[c], summary.Max[c]);
      into.Count += sums.Channels[c].Count;
      into.Sum += sums.Channels[c].Sum;
      into.Squares += static_cast<double>(sums.Channels[c].Squares);
    }
  }
  void Into(SpanStatistics& out) const {
    for (unsigned c = 0; c < format::kChannels; ++c) {
      const Channel& from = channels_[c];
      SpanFigures& to = out.Channels[c];
      to.Count = from.Count;
      if (from.Count == 0) continue;
      to.Min = from.Min;
      to.Max = from.Max;
      const auto n = static_cast<double>(from.Count);
      to.Mean = static_cast<double>(from.Sum) / n;
      to.Rms = std::sqrt(from.Squares / n);
    }
  }

 private:
  struct Channel {
    std::uint64_t Count = 0;
    // A file's 2^33 words of at most 2^15 sum to within 2^48.
    std::int64_t Sum = 0;
    double Squares = 0;
    bool Seen = false;
    std::int16_t Min = 0;
    std::int16_t Max = 0;

    void Extremes(std::int16_t low, std::int16_t high) {
      Min = Seen ? std::min(Min, low) : low;
      Max = Seen ? std::max(Max, high) : high;
      Seen = true;
    }
  };
  std::array<Channel, format::kChannels> channels_{};
};

// Where blocks and groups of the index lie among the samples. A Raw block
// has its place whether read or not (block i, words 1024 i on); text
// blocks follow one another from the first sample.
class Places {
 public:
  explicit Places(const Recording& recording) : recording_(recording), raw_(recording.Form() == format::lfRaw) {}

  std::uint64_t BlockStart(std::size_t index) const {
    return raw_ ? std::uint64_t{index} * kRawBlockWords : recording_.Blocks()[index].FirstWord;
  }
  std::uint64_t BlockEnd(std::size_t index) const {
    if (!raw_) return recording_.Blocks()[index].EndWord();
    return std::min(recording_.WordCount(), (std::uint64_t{index} + 1) * kRawBlockWords);
  }
  std::uint64_t GroupEnd(std::size_t group) const {
    const std::size_t end = std::min(recording_.Blocks().size(), (group + 1) * BlockGroup::kBlocks);
    return BlockEnd(end - 1);
  }

 private:
  const Recording& recording_;
  const bool raw_;
};

}  // namespace

// Whole groups from the index's sums and Summary; only the blocks of the
// groups the span covers partly are read, so that a span of any length
// reads at most two groups' worth of blocks. Everything comes from the
// index as it stands, which changes only on this thread: its groups' sums
// and its blocks are always of one reading of the file.
SpanStatistics StatisticsOf(const Recording& recording, std::uint64_t first, std::uint64_t last) {
  SpanStatistics out;
  const std::uint64_t indexed = std::min(last, recording.IndexedWords());
  out.Unread = last > indexed ? last - std::max(first, indexed) : 0;
  last = indexed;
  if (first >= last || recording.Blocks().empty()) {
    return out;
  }
  const Recording::BlockIndex& blocks = recording.Blocks();
  const Places places(recording);
  SpanSums sums;
  std::vector<format::Sample> samples;
  std::uint64_t word = first;
  for (std::size_t index = recording.BlockOf(first); word < last && index < blocks.size();) {
    const std::size_t group = index / BlockGroup::kBlocks;
    if (index % BlockGroup::kBlocks == 0 && word == places.BlockStart(index) && places.GroupEnd(group) <= last) {
      if (const SampleSums* groupSums = recording.SumsOfGroup(group)) {
        const BlockGroup& whole = recording.Groups()[group];
        sums.Add(whole.Summary, *groupSums);
        const std::uint64_t end = places.GroupEnd(group);
        out.Unread += end - word - whole.Summary.Words;  // its Raw blocks not read yet
        word = end;
        index += BlockGroup::kBlocks;
        continue;
      }
    }
    const SampleBlock& block = blocks[index];
    const std::uint64_t end = std::min(last, places.BlockEnd(index));
    if (end <= word) break;
    if (block.Words == 0) {
      out.Unread += end - word;
    } else {
      recording.DecodeBlock(index, samples);
      // Every block decodes to its indexed length (invalid words where a
      // file cut short since came back short); words past it, of a Raw
      // block cut short when indexed, are not read.
      const std::uint64_t read = std::min(end, block.EndWord());
      for (std::uint64_t w = word; w < read; ++w) sums.Add(samples[static_cast<std::size_t>(w - block.FirstWord)]);
      out.Unread += end - std::max(word, read);
    }
    word = end;
    ++index;
  }
  out.Unread += last - word;
  sums.Into(out);
  return out;
}

}  // namespace recording
