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
  int runFrom = runFrom_;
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
      // The scan starting over after one that ran from channel 0 up, once
      // the first places of such are kept: every scan comes this way, so
      // without a call.
      if (channel == 0 && runFrom == 0 && previous >= 0 && cleanWraps_[static_cast<unsigned>(previous)] >= kKeptPlaces) {
        ++wraps_[static_cast<unsigned>(previous)];
        ++fastWraps_[static_cast<unsigned>(previous)];
        ++scans_;
      } else {
        previous_ = previous;
        runFrom_ = runFrom;
        const WordPlace place{firstWord + i, byteOffset + 4 * i};
        Rare(channel, sums[channel].Count, place, place);
        runFrom = runFrom_;
      }
    }
    previous = static_cast<int>(channel);
    usual = usual_[channel];
  }
  previous_ = previous;
  runFrom_ = runFrom;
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
  runFrom_ = 0;
  ++scans_;
}

int RecordingTally::ScanLastSoFar() const { return toldLast_ >= 0 ? toldLast_ : WrapsLast(); }

int RecordingTally::WrapsLast() const {
  int last = -1;
  std::uint64_t mostWraps = 0;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (wraps_[c] > 0 && wraps_[c] >= mostWraps) {
      mostWraps = wraps_[c];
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
  if (channel == 0 && previous_ >= 0) {
    ++wraps_[static_cast<unsigned>(previous_)];
    if (runFrom_ == 0) ++cleanWraps_[static_cast<unsigned>(previous_)];
  }
  for (unsigned last = 0; last < format::kChannels; ++last) {
    const int scanLast = static_cast<int>(last);
    // The channel of the valid word before this one within the scan: the
    // words since the last rare one came each one channel up, so the run
    // passed the scan's last channel if it started at or below it.
    const int before = runFrom_ >= 0 && runFrom_ <= scanLast ? std::min(previous_, scanLast) : inScanBefore_[last];
    inScanBefore_[last] = before;
    const unsigned after = before < 0 ? last : static_cast<unsigned>(before);
    const unsigned expected = before < 0 ? 0 : (after + 1) % (last + 1);
    if (static_cast<int>(channel) > scanLast) {  // a stray word: the scan as it was
      breaksFor_[last].Note(ChannelBreak{place, earliest, channel, after, expected});
      ++rareStraysFor_[last];
      continue;
    }
    inScanBefore_[last] = static_cast<int>(channel);
    if (before < 0 || static_cast<int>(channel) <= before) ++scansFor_[last];
    // The first word of all starts the first scan wherever it stands.
    const bool inStep = before < 0 || static_cast<int>(channel) == before + 1 || (channel == 0 && before == scanLast);
    if (!inStep) breaksFor_[last].Note(ChannelBreak{place, earliest, channel, after, expected});
  }
  runFrom_ = static_cast<int>(channel);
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
  facts.Invalid = invalid_;

  const int seen = SeenLast();
  facts.ScanChannelsSeen = static_cast<unsigned>(seen + 1);
  const int last = toldLast_ >= 0 ? toldLast_ : seen;
  facts.ScanChannels = static_cast<unsigned>(last + 1);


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
  // Without a valid word, no scan and no break.
  if (last >= 0) AddScansAndBreaks(static_cast<unsigned>(last), facts);
  return facts;
}

void RecordingTally::AddScansAndBreaks(unsigned scanLast, TallyFacts& facts) const {
  facts.Scans = scans_ + scansFor_[scanLast];
  // The rare words' breaks hold the first places of all: a scan's start
  // over or a stray channel goes without a call only once its first places
  // are kept. Without a call came the words of channels beyond the scan
  // (all strays, counted by their channels), and the start overs after a
  // scan that ran from channel 0 up to below the scan's last.
  const FirstPlaces<ChannelBreak>& rare = breaksFor_[scanLast];
  facts.Breaks = rare;
  std::uint64_t count = rare.Count - rareStraysFor_[scanLast];
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (c > scanLast) count += running_[c].Count;
    if (c < scanLast) count += fastWraps_[c];
  }
  facts.Breaks.Count = count;
}

}  // namespace recording
