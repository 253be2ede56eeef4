#include "recording/RecordingTally.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "format/Calibration.h"
#include "format/SampleWord.h"

namespace recording {

namespace SampleWord = format::SampleWord;

constexpr std::size_t kKeptPlaces = FirstPlaces<ChannelBreak>::kKept;

void RecordingTally::AddRaw(std::span<const std::uint8_t> bytes, std::uint64_t byteOffset) {
  RunningSums sums = running_;
  const std::uint8_t* at = bytes.data();
  std::uint64_t left = bytes.size() / 4;
  while (left > 0) {
    const std::uint64_t run = std::min(left, kFoldEvery - sinceFold_);
    AddRawRun(at, run, byteOffset, sums);
    at += 4 * run;
    byteOffset += 4 * run;
    left -= run;
    sinceFold_ += run;
    if (sinceFold_ == kFoldEvery) {
      running_ = sums;
      FoldSquares();
      sums = running_;
    }
  }
  running_ = sums;
}

void RecordingTally::AddRawRun(const std::uint8_t* bytes, std::uint64_t words, std::uint64_t byteOffset,
                               RunningSums& sums) {
  int previous = previous_;
  int usual = previous < 0 ? -1 : usual_[static_cast<unsigned>(previous)];
  const std::uint64_t firstWord = words_;
  for (std::uint64_t i = 0; i < words; ++i) {
    const std::uint32_t word = format::WordAt(bytes + 4 * i);
    if (SampleWord::IsInvalid(word)) {
      invalid_.Note(WordPlace{firstWord + i, byteOffset + 4 * i});
      continue;
    }
    const unsigned channel = SampleWord::Channel(word);
    AddCounts(sums[channel], SampleWord::Counts(word));
    if (static_cast<int>(channel) != usual) {
      // The scan starting over, once its first places are kept: every
      // scan comes this way, so without a call.
      if (channel == 0 && previous >= 0 && wraps_[static_cast<unsigned>(previous)].Count >= kKeptPlaces) {
        ++wraps_[static_cast<unsigned>(previous)].Count;
        ++scans_;
      } else {
        previous_ = previous;
        const WordPlace place{firstWord + i, byteOffset + 4 * i};
        Rare(channel, sums[channel].Count, place, place);
      }
    }
    previous = static_cast<int>(channel);
    usual = usual_[channel];
  }
  previous_ = previous;
  words_ += words;
  // Samples at a limit are rare: the run is read again for them only once a
  // channel has reached one, which keeps the loop above as it is.
  const bool reached = std::any_of(sums.begin(), sums.end(), [](const Running& r) {
    return r.Count > 0 && (format::Calibration::AtLimit(r.Min) || format::Calibration::AtLimit(r.Max));
  });
  if (reached) NoteAtLimits(bytes, words, firstWord, byteOffset);
}

void RecordingTally::NoteAtLimits(const std::uint8_t* bytes, std::uint64_t words, std::uint64_t firstWord,
                                  std::uint64_t byteOffset) {
  for (std::uint64_t i = 0; i < words; ++i) {
    const std::uint32_t word = format::WordAt(bytes + 4 * i);
    if (SampleWord::IsInvalid(word) || !format::Calibration::AtLimit(SampleWord::Counts(word))) continue;
    atLimits_[SampleWord::Channel(word)].Note(WordPlace{firstWord + i, byteOffset + 4 * i});
  }
}

void RecordingTally::Add(const format::Sample& sample, std::uint64_t line, std::optional<WordPlace> earliest) {
  const WordPlace place{words_, line};
  if (sample.Invalid) {
    invalid_.Note(place);
  } else {
    Running& mine = running_[sample.Channel];
    AddCounts(mine, sample.Counts);
    if (format::Calibration::AtLimit(sample.Counts)) atLimits_[sample.Channel].Note(place);
    if (previous_ < 0 || static_cast<int>(sample.Channel) != usual_[static_cast<unsigned>(previous_)]) {
      Rare(sample.Channel, mine.Count, place, earliest.value_or(place));
    }
    previous_ = sample.Channel;
  }
  ++words_;
  if (++sinceFold_ == kFoldEvery) FoldSquares();
}

void RecordingTally::Realign(unsigned channel) {
  if (previous_ < 0 || static_cast<int>(channel) == previous_) return;
  previous_ = static_cast<int>(channel);
  ++scans_;
}

int RecordingTally::ScanLastSoFar() const { return toldLast_ >= 0 ? toldLast_ : WrapsLast(); }

int RecordingTally::WrapsLast() const {
  int last = -1;
  std::uint64_t mostWraps = 0;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (wraps_[c].Count > 0 && wraps_[c].Count >= mostWraps) {
      mostWraps = wraps_[c].Count;
      last = static_cast<int>(c);
    }
  }
  return last;
}

int RecordingTally::SeenLast() const {
  int last = WrapsLast();
  if (last >= 0) return last;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (running_[c].Count > 0) last = static_cast<int>(c);
  }
  return last;
}

void RecordingTally::Rare(unsigned channel, std::uint64_t count, const WordPlace& place, const WordPlace& earliest) {
  // Past its first words, the channel comes after the one before it the
  // usual way.
  if (count >= kKeptPlaces && channel > 0) usual_[channel - 1] = static_cast<int>(channel);
  if (static_cast<int>(channel) == previous_ + 1) {
    // In step, and one of the first words of its channel.
    steps_[channel].Note(ChannelBreak{place, earliest, channel, channel - 1, 0});
    return;
  }
  OutOfStep(channel, place, earliest);
}

void RecordingTally::OutOfStep(unsigned channel, const WordPlace& place, const WordPlace& earliest) {
  ++outOfStep_[channel];
  if (previous_ < 0) {  // the first valid word sets where the scan stands
    scans_ = 1;
    return;
  }
  const auto after = static_cast<unsigned>(previous_);
  if (channel <= after) ++scans_;
  // Expected is settled in Facts(), once the scan's length is known.
  const ChannelBreak found{place, earliest, channel, after, 0};
  if (channel == 0) {
    wraps_[after].Note(found);
  } else {
    breaks_.Note(found);
  }
}

void RecordingTally::FoldSquares() {
  for (unsigned c = 0; c < format::kChannels; ++c) {
    const std::uint64_t pending = running_[c].Squares;
    squaresLow_[c] += pending;
    if (squaresLow_[c] < pending) ++squaresHigh_[c];
    running_[c].Squares = 0;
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

  const int seen = SeenLast();
  facts.ScanChannelsSeen = static_cast<unsigned>(seen + 1);
  const int last = toldLast_ >= 0 ? toldLast_ : seen;
  facts.ScanChannels = static_cast<unsigned>(last + 1);

  // Every break's first places are among the first places of its own kind,
  // so the first of them all are among those kept.
  std::vector<ChannelBreak> first(breaks_.begin(), breaks_.end());
  std::uint64_t count = breaks_.Count;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (static_cast<int>(c) == last) continue;
    count += wraps_[c].Count;
    first.insert(first.end(), wraps_[c].begin(), wraps_[c].end());
  }
  // Every word of the channel after the scan's last is a stray one; those
  // that came in step after the last channel are breaks not yet counted.
  if (last >= 0 && static_cast<unsigned>(last) + 1 < format::kChannels) {
    const auto stray = static_cast<unsigned>(last) + 1;
    count += running_[stray].Count - outOfStep_[stray];
    first.insert(first.end(), steps_[stray].begin(), steps_[stray].end());
  }
  std::sort(first.begin(), first.end(),
            [](const ChannelBreak& a, const ChannelBreak& b) { return a.Place.Word < b.Place.Word; });
  // The channel after the one before, counted round within the scan: after
  // a stray channel beyond the scan, too, one the scan holds.
  for (ChannelBreak& found : first) {
    found.Expected = (found.After + 1) % facts.ScanChannels;
    facts.Breaks.Note(found);
  }
  facts.Breaks.Count = count;

  for (unsigned c = 0; c < format::kChannels; ++c) {
    const Running& sums = folded.running_[c];
    ChannelFigures& figures = facts.Channels[c];
    figures.Count = sums.Count;
    figures.AtLimits = atLimits_[c];
    if (sums.Count == 0) continue;
    figures.Min = static_cast<std::int16_t>(sums.Min);
    figures.Max = static_cast<std::int16_t>(sums.Max);
    const auto n = static_cast<double>(sums.Count);
    figures.Mean = static_cast<double>(sums.Sum) / n;
    const double squares =
        std::ldexp(static_cast<double>(folded.squaresHigh_[c]), 64) + static_cast<double>(folded.squaresLow_[c]);
    figures.Rms = std::sqrt(squares / n);
  }
  return facts;
}

}  // namespace recording
