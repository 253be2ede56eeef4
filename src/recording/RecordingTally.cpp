#include "recording/RecordingTally.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "logging/SampleWord.h"

namespace recording {

namespace SampleWord = logging::SampleWord;

void RecordingTally::AddRaw(std::span<const std::uint8_t> bytes, std::uint64_t byteOffset) {
  const std::uint8_t* at = bytes.data();
  std::uint64_t left = bytes.size() / 4;
  while (left > 0) {
    const std::uint64_t run = std::min(left, kFoldEvery - sinceFold_);
    for (const std::uint8_t* end = at + 4 * run; at != end; at += 4) {
      const std::uint32_t word = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                 static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
      const WordPlace place{words_, byteOffset + static_cast<std::uint64_t>(at - bytes.data())};
      if (SampleWord::IsInvalid(word)) {
        invalid_.Note(place);
      } else {
        AddValid(SampleWord::Channel(word), SampleWord::Counts(word), place);
      }
      ++words_;
    }
    left -= run;
    sinceFold_ += run;
    if (sinceFold_ == kFoldEvery) FoldSquares();
  }
}

void RecordingTally::Add(const Sample& sample, std::uint64_t line) {
  const WordPlace place{words_, line};
  if (sample.Invalid) {
    invalid_.Note(place);
  } else {
    AddValid(sample.Channel, sample.Counts, place);
  }
  ++words_;
  if (++sinceFold_ == kFoldEvery) FoldSquares();
}

inline void RecordingTally::AddValid(unsigned channel, std::int16_t counts, const WordPlace& place) {
  ChannelSums& sums = sums_[channel];
  if (sums.Count == 0) {
    sums.Min = sums.Max = counts;
  } else {
    sums.Min = std::min(sums.Min, counts);
    sums.Max = std::max(sums.Max, counts);
  }
  ++sums.Count;
  sums.Sum += counts;
  const std::int32_t wide = counts;
  sums.Pending += static_cast<std::uint64_t>(wide * wide);
  if (static_cast<int>(channel) != previous_ + 1) OutOfStep(channel, place);
  previous_ = static_cast<int>(channel);
}

void RecordingTally::OutOfStep(unsigned channel, const WordPlace& place) {
  if (previous_ < 0) {  // the first valid word sets where the scan stands
    scans_ = 1;
    return;
  }
  const auto after = static_cast<unsigned>(previous_);
  if (channel <= after) ++scans_;
  // Expected is settled in Facts(), once the scan's length is known.
  const ChannelBreak found{place, channel, after, 0};
  if (channel == 0) {
    wraps_[after].Note(found);
  } else {
    breaks_.Note(found);
  }
}

void RecordingTally::FoldSquares() {
  for (ChannelSums& sums : sums_) {
    sums.SquaresLow += sums.Pending;
    if (sums.SquaresLow < sums.Pending) ++sums.SquaresHigh;
    sums.Pending = 0;
  }
  sinceFold_ = 0;
}

TallyFacts RecordingTally::Facts() const {
  RecordingTally folded = *this;
  folded.FoldSquares();

  TallyFacts facts;
  facts.Words = words_;
  facts.Scans = scans_;
  facts.Invalid = invalid_;

  // The scan's last channel: the one most often followed by channel 0; the
  // highest channel seen when the scan never started over.
  int last = -1;
  std::uint64_t mostWraps = 0;
  for (unsigned c = 0; c < kChannels; ++c) {
    if (wraps_[c].Count > 0 && wraps_[c].Count >= mostWraps) {
      mostWraps = wraps_[c].Count;
      last = static_cast<int>(c);
    }
  }
  if (last < 0) {
    for (unsigned c = 0; c < kChannels; ++c) {
      if (sums_[c].Count > 0) last = static_cast<int>(c);
    }
  }
  facts.ScanChannels = static_cast<unsigned>(last + 1);

  // Every break's first places are among the first places of its own kind,
  // so the first of them all are among those kept.
  std::vector<ChannelBreak> first(breaks_.Places.begin(), breaks_.Places.begin() + static_cast<long>(breaks_.Kept()));
  std::uint64_t count = breaks_.Count;
  for (unsigned c = 0; c < kChannels; ++c) {
    if (static_cast<int>(c) == last) continue;
    count += wraps_[c].Count;
    first.insert(first.end(), wraps_[c].Places.begin(), wraps_[c].Places.begin() + static_cast<long>(wraps_[c].Kept()));
  }
  std::sort(first.begin(), first.end(),
            [](const ChannelBreak& a, const ChannelBreak& b) { return a.Place.Word < b.Place.Word; });
  for (ChannelBreak& found : first) {
    found.Expected = static_cast<int>(found.After) == last ? 0 : found.After + 1;
    facts.Breaks.Note(found);
  }
  facts.Breaks.Count = count;

  for (unsigned c = 0; c < kChannels; ++c) {
    const ChannelSums& sums = folded.sums_[c];
    ChannelFigures& figures = facts.Channels[c];
    figures.Count = sums.Count;
    if (sums.Count == 0) continue;
    figures.Min = sums.Min;
    figures.Max = sums.Max;
    const auto n = static_cast<double>(sums.Count);
    figures.Mean = static_cast<double>(sums.Sum) / n;
    const double squares = std::ldexp(static_cast<double>(sums.SquaresHigh), 64) + static_cast<double>(sums.SquaresLow);
    figures.Rms = std::sqrt(squares / n);
  }
  return facts;
}

}  // namespace recording
