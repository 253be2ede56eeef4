#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "format/Sample.h"
#include "recording/SpanStatistics.h"

namespace recording {

// How often something happened and where it happened first: a count with
// the first kKept places, in a fixed array so that noting one costs no
// allocation however often it happens.
template <typename Place>
struct FirstPlaces {
  static constexpr std::size_t kKept = 10;

  std::uint64_t Count = 0;
  std::array<Place, kKept> Places{};

  std::size_t Kept() const { return Count < kKept ? static_cast<std::size_t>(Count) : kKept; }
  // The places kept, in a range-for.
  const Place* begin() const { return Places.data(); }
  const Place* end() const { return Places.data() + Kept(); }
  void Note(const Place& place) {
    if (Count < kKept) Places[static_cast<std::size_t>(Count)] = place;
    ++Count;
  }
};

// Where a word of a recording is: its number among all the words (valid or
// not, in acquisition order) and where it stands in the file, the byte
// offset in a Raw file or the line number (the header is line 1) in a text
// one.
struct WordPlace {
  std::uint64_t Word = 0;
  std::uint64_t Where = 0;
};

// A word whose channel is not the one the scan order expects there.
struct ChannelBreak {
  WordPlace Place;
  // The first place where the break may have happened instead: Place
  // itself, unless the form lost the order the words came in (All Channels
  // keeps a row's values in channel order), when the break lies anywhere
  // from here to Place and was only seen at Place.
  WordPlace Earliest;
  unsigned Channel = 0;
  unsigned After = 0;  // the channel of the valid word before it
  unsigned Expected = 0;

  bool PlaceUnsure() const { return Earliest.Word != Place.Word; }
};

// One channel's samples in counts, as over any span, and those at either
// end of the counts (format::Calibration::AtLimit), where a signal beyond
// the range is clipped to.
struct ChannelFigures : SpanFigures {
  FirstPlaces<WordPlace> AtLimits;
};

// What the tally found, once every word has been added.
struct TallyFacts {
  std::uint64_t Words = 0;
  std::uint64_t Scans = 0;
  // Channels in the scan, 0 to ScanChannels - 1: as the tally was told,
  // else as the words tell (0 without valid words).
  unsigned ScanChannels = 0;
  // As the words tell, whether the tally was told or not.
  unsigned ScanChannelsSeen = 0;
  std::array<ChannelFigures, format::kChannels> Channels{};
  FirstPlaces<WordPlace> Invalid;
  FirstPlaces<ChannelBreak> Breaks;
};

// Adds up a recording's words in one pass: per channel the count, extremes,
// mean, RMS and the samples at the limits of the counts; the invalid words;
// the scans; and the breaks in the channel sequence.
//
// The board scans channels 0, 1, ... N-1 and starts over. N is not in the
// file: the scan's last channel is taken as the one most often followed by
// channel 0, which a stray word cannot move. Scans and breaks follow the
// grid's rule (ScanGrid.h): a word of a channel beyond the scan is a stray
// one, a break at its own place that leaves the scan as it was, and every
// other valid word is judged against the valid word before it within the
// scan: a break unless it carries the channel after that one's, counted
// round within the scan; a scan starts at the first such word and at every
// one whose channel is not above the one before it. As N is only known at
// the end, the words that go the rare way (those out of step, and the
// first few of every kind) are judged for every N, and the rest, in step
// or a scan that ran from channel 0 up starting over, are counted to be
// judged at the end.
//
// When the scan's length is known (the run record tells it), it is taken
// as told and not from the words, whose scans are then judged by it.
class RecordingTally {
 public:
  // `scanChannels`: the channels of every scan, 1 to 8; 0 when not known.
  explicit RecordingTally(unsigned scanChannels = 0)
      : toldLast_(scanChannels >= 1 && scanChannels <= format::kChannels ? static_cast<int>(scanChannels) - 1 : -1) {}

  // Raw words, little-endian, 4 bytes each (whole words only); `byteOffset`:
  // where the first of them stands in the file. The hot loop of a check.
  void AddRaw(std::span<const std::uint8_t> bytes, std::uint64_t byteOffset);
  // One word read from a text line `line`. `earliest`: where a break found
  // at this word may have happened first, when the form cannot tell.
  void Add(const format::Sample& sample, std::uint64_t line, std::optional<WordPlace> earliest = std::nullopt);

  // The valid words so far came in another order than they were added in,
  // one that ends in `channel`: the next word is judged against it. For a
  // form that loses the order (All Channels) once it learns where the
  // recording's first scan started. Counts the scan cut short at the start.
  void Realign(unsigned channel);

  TallyFacts Facts() const;

  // The channel of the last valid word added; -1 before the first.
  int LastChannel() const { return previous_ < 0 ? -1 : previous_; }
  std::uint64_t Words() const { return words_; }
  // The scan's last channel as told, else as far as the words so far tell
  // (the one most often followed by channel 0; -1 before channel 0 has
  // followed any).
  int ScanLastSoFar() const;

 private:
  // What the hot loop adds to, per channel. Squares gather in 64 bits
  // (2^33 full-scale ones fit) and move into squaresHigh_ and squaresLow_
  // every kFoldEvery words: 2^34 full-scale samples would overflow 64.
  struct Running {
    std::uint64_t Count = 0;
    std::int64_t Sum = 0;
    std::uint64_t Squares = 0;
    std::int32_t Min = INT32_MAX;
    std::int32_t Max = INT32_MIN;
  };
  using RunningSums = std::array<Running, format::kChannels>;
  static constexpr std::uint64_t kFoldEvery = std::uint64_t{1} << 30;

  static void AddCounts(Running& sums, std::int32_t counts) {
    ++sums.Count;
    sums.Sum += counts;
    sums.Squares += static_cast<std::uint64_t>(counts * counts);
    sums.Min = counts < sums.Min ? counts : sums.Min;
    sums.Max = counts > sums.Max ? counts : sums.Max;
  }
  // At most kFoldEvery words, into `sums`, a copy of running_ that no
  // pointer reaches: the byte loads could otherwise alias the members and
  // keep them from registers.
  void AddRawRun(const std::uint8_t* bytes, std::uint64_t words, std::uint64_t byteOffset, RunningSums& sums);
  // The run's valid words at a limit of the counts, into atLimits_.
  void NoteAtLimits(const std::uint8_t* bytes, std::uint64_t words, std::uint64_t firstWord, std::uint64_t byteOffset);
  // A valid word whose channel is not the one after the previous word's,
  // or one of the first kKept words of its channel (`count` so far),
  // judged for every scan length.
  void Rare(unsigned channel, std::uint64_t count, const WordPlace& place, const WordPlace& earliest);
  // For the scan's last channel `scanLast`.
  void AddScansAndBreaks(unsigned scanLast, TallyFacts& facts) const;
  void FoldSquares();
  // The channel most often followed by channel 0; -1 before any is.
  int WrapsLast() const;
  // The scan's last channel as the words tell it: that one, else the
  // highest seen; -1 without valid words.
  int SeenLast() const;

  int toldLast_ = -1;  // the scan's last channel as told; -1 when not
  std::uint64_t words_ = 0;
  std::uint64_t scans_ = 0;
  std::uint64_t sinceFold_ = 0;
  // The last valid word's channel; before the first, a value that no
  // channel follows, so the first word goes the rare way.
  int previous_ = -2;
  // By channel c: the channel that follows c the usual way, without a
  // call: c + 1, once the first kKept words of channel c + 1 are behind
  // (until then -1, which no channel is, so they go the rare way).

  std::array<int, format::kChannels> usual_ = {-1, -1, -1, -1, -1, -1, -1, -1};
  RunningSums running_{};
  // The squares' sums as 128 bits, high and low halves.
  std::array<std::uint64_t, format::kChannels> squaresHigh_{};
  std::array<std::uint64_t, format::kChannels> squaresLow_{};
  FirstPlaces<WordPlace> invalid_;
  std::array<FirstPlaces<WordPlace>, format::kChannels> atLimits_{};
  // Where the words since the last rare one started: they came each one
  // channel up from this one (0 after a scan started over without a call);
  // -1 before the first.
  int runFrom_ = -1;
  // Channel 0 after channel p, by p; those after a scan from channel 0 up
  // that went the rare way; and those that went without a call.
  std::array<std::uint64_t, format::kChannels> wraps_{};
  std::array<std::uint64_t, format::kChannels> cleanWraps_{};
  std::array<std::uint64_t, format::kChannels> fastWraps_{};
  // By the scan's last channel L: the channel of the last valid word within
  // the scan as of the last rare word (-1 before the first), the scans the
  // rare words started, their breaks and of those the stray words.
  std::array<int, format::kChannels> inScanBefore_ = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<std::uint64_t, format::kChannels> scansFor_{};
  std::array<FirstPlaces<ChannelBreak>, format::kChannels> breaksFor_{};
  std::array<std::uint64_t, format::kChannels> rareStraysFor_{};
};

}  // namespace recording
