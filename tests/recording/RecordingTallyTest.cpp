// The tally's breaks in the channel sequence, the same whether the words
// come as Raw bytes in pieces of any size or one by one from text lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "LogLines.h"
#include "recording/RecordingTally.h"

namespace recording_test {
namespace {

struct Found {
  std::uint64_t Word;
  unsigned Channel;
  unsigned After;
  unsigned Expected;
  friend bool operator==(const Found&, const Found&) = default;
};
void PrintTo(const Found& f, std::ostream* out) {
  *out << "word " << f.Word << ": " << f.Channel << " after " << f.After << ", " << f.Expected << " expected";
}

std::vector<Found> Breaks(const recording::TallyFacts& facts) {
  std::vector<Found> out;
  for (std::size_t i = 0; i < facts.Breaks.Kept(); ++i) {
    const recording::ChannelBreak& b = facts.Breaks.Places[i];
    out.push_back(Found{b.Place.Word, b.Channel, b.After, b.Expected});
  }
  return out;
}

// The facts of `words` tallied as Raw bytes in pieces of `piece` words, and
// one by one as a text form's reader adds them.
recording::TallyFacts RawFacts(const std::vector<std::uint32_t>& words, std::size_t piece) {
  const std::vector<std::uint8_t> bytes = Bytes(words);
  recording::RecordingTally tally;
  for (std::size_t at = 0; at < bytes.size(); at += 4 * piece) {
    tally.AddRaw(std::span(bytes).subspan(at, std::min(4 * piece, bytes.size() - at)), at);
  }
  return tally.Facts();
}
recording::TallyFacts TextFacts(const std::vector<std::uint32_t>& words) {
  recording::RecordingTally tally;
  for (std::size_t i = 0; i < words.size(); ++i) tally.Add(format::SampleOfWord(words[i]), i + 2);
  return tally.Facts();
}

std::vector<std::uint32_t> Scans(unsigned scans, unsigned channels) {
  std::vector<std::uint32_t> words;
  for (unsigned s = 0; s < scans; ++s) {
    for (unsigned c = 0; c < channels; ++c) words.push_back(Valid(c, static_cast<int>(s)));
  }
  return words;
}

// A word of a channel beyond the scan is a break where it stands, whether
// it comes in step after the scan's last channel or out of step, and leaves
// the scan as it was: the word after it is judged against the valid word
// before it, and begins no scan of its own. The channel expected is named
// within the scan, after the channel before the stray one.
TEST(RecordingTally, AStrayWordBeyondTheScanIsABreakAtItsOwnPlace) {
  std::vector<std::uint32_t> atScanEnd = Scans(100, 3);
  atScanEnd.insert(atScanEnd.begin() + 150, Valid(3, 7));  // 0 1 2 3 0: in step after the last channel
  std::vector<std::uint32_t> inScan = Scans(100, 3);
  inScan.insert(inScan.begin() + 151, Valid(5, 7));  // 0 5 1
  std::vector<std::uint32_t> highest = Scans(100, 3);
  highest.insert(highest.begin() + 151, Valid(7, 7));  // 0 7 1: no channel 8 to expect after it
  std::vector<std::uint32_t> runOfStrays = Scans(100, 3);
  runOfStrays.insert(runOfStrays.begin() + 60, {Valid(3, 7), Valid(4, 7)});  // 0 1 2 3 4 0
  // Channel 3 strays past the first places kept of any one kind.
  std::vector<std::uint32_t> many = Scans(100, 3);
  std::vector<Found> manyBreaks;
  for (std::size_t k = 12; k-- > 0;) many.insert(many.begin() + static_cast<long>(12 + 15 * k), Valid(3, 7));
  for (std::uint64_t k = 0; k < 10; ++k) manyBreaks.push_back(Found{12 + 16 * k, 3, 2, 0});
  // 0 1 2 3 | 0 5 6 7 1 0 | 0 1 2 ...: channels 5 to 7 beyond the scan.
  std::vector<std::uint32_t> strayRunInScan = Scans(100, 3);
  strayRunInScan.insert(strayRunInScan.begin() + 151, {Valid(5, 7), Valid(6, 7), Valid(7, 7)});

  const struct {
    const char* What;
    const std::vector<std::uint32_t>& Words;
    std::uint64_t Count;
    std::vector<Found> First;
  } cases[] = {
      {"in step after the scan's last channel", atScanEnd, 1, {{150, 3, 2, 0}}},
      {"out of step within a scan", inScan, 1, {{151, 5, 0, 1}}},
      {"the highest channel", highest, 1, {{151, 7, 0, 1}}},
      {"a run of them", runOfStrays, 2, {{60, 3, 2, 0}, {61, 4, 2, 0}}},
      {"a run of them within a scan", strayRunInScan, 3, {{151, 5, 0, 1}, {152, 6, 0, 1}, {153, 7, 0, 1}}},
      {"twelve, the first ten places kept", many, 12, manyBreaks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const recording::TallyFacts text = TextFacts(c.Words);
    EXPECT_EQ(text.ScanChannels, 3u);
    EXPECT_EQ(text.Scans, 100u);
    EXPECT_EQ(text.Breaks.Count, c.Count);
    EXPECT_EQ(Breaks(text), c.First);
    for (const std::size_t piece : {1u, 2u, 7u, 150u, 1000u}) {
      SCOPED_TRACE("Raw in pieces of " + std::to_string(piece) + " words");
      const recording::TallyFacts raw = RawFacts(c.Words, piece);
      EXPECT_EQ(raw.Breaks.Count, c.Count);
      EXPECT_EQ(Breaks(raw), c.First);
      EXPECT_EQ(raw.Scans, text.Scans);
    }
  }
}

TEST(RecordingTally, ScansOfAnyLengthHoldNoBreak) {
  for (unsigned channels = 1; channels <= 8; ++channels) {
    SCOPED_TRACE(channels);
    for (const recording::TallyFacts& facts : {TextFacts(Scans(40, channels)), RawFacts(Scans(40, channels), 3)}) {
      EXPECT_EQ(facts.ScanChannels, channels);
      EXPECT_EQ(facts.Scans, 40u);
      EXPECT_EQ(facts.Breaks.Count, 0u);
    }
  }
}

// A scan length told (the run record's) judges the words by it: scans of
// other lengths are breaks, every one of them, and the words still tell
// what they are.
TEST(RecordingTally, AScanLengthToldJudgesTheWords) {
  const struct {
    const char* What;
    unsigned Data;  // channels of the words' scans
    unsigned Told;
    std::uint64_t Breaks;
    std::vector<Found> First;
  } cases[] = {
      {"as told", 4, 4, 0, {}},
      {"a single channel, as told", 1, 1, 0, {}},
      // Channels 4 to 7 beyond the scan, each judged after 3.
      {"scans of 8 told as 4", 8, 4, 4 * 10, {{4, 4, 3, 0}, {5, 5, 3, 0}, {6, 6, 3, 0}}},
      // Each start over after 3, not the last.
      {"scans of 4 told as 8", 4, 8, 9, {{4, 0, 3, 4}, {8, 0, 3, 4}, {12, 0, 3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<std::uint32_t> words = Scans(10, c.Data);
    const std::vector<std::uint8_t> bytes = Bytes(words);
    recording::RecordingTally raw(c.Told);
    raw.AddRaw(bytes, 0);
    recording::RecordingTally text(c.Told);
    for (std::size_t i = 0; i < words.size(); ++i) text.Add(format::SampleOfWord(words[i]), i + 2);
    for (const recording::TallyFacts& facts : {raw.Facts(), text.Facts()}) {
      EXPECT_EQ(facts.ScanChannels, c.Told);
      EXPECT_EQ(facts.ScanChannelsSeen, c.Data);
      EXPECT_EQ(facts.Scans, 10u);
      EXPECT_EQ(facts.Breaks.Count, c.Breaks);
      std::vector<Found> first = Breaks(facts);
      first.resize(std::min(first.size(), c.First.size()));
      EXPECT_EQ(first, c.First);
    }
  }
}

}  // namespace
}  // namespace recording_test

namespace recording_test {
namespace {

// Samples at either end of the counts are counted per channel with their
// first places, in Raw pieces of any size and in text alike; one count
// inside the ends, or an invalid word, is not clipping.
TEST(RecordingTally, SamplesAtTheLimitsOfTheCountsAreCountedWithTheirFirstPlaces) {
  std::vector<std::uint32_t> words = Scans(40, 3);
  std::vector<std::uint64_t> expected;  // channel 1's words at a limit
  for (std::size_t i = 1; i < words.size(); i += 3) {
    const std::size_t scan = i / 3;
    if (scan % 3 == 0) continue;
    words[i] = Valid(1, scan % 2 == 0 ? -32768 : 32767);
    expected.push_back(i);
  }
  words[2] = Valid(2, 32766);
  words[5] = Valid(2, -32767);
  words.push_back(0x8000FFFFu);  // invalid, with 0xFFFF where counts would be
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, words.size()}) {
    for (const recording::TallyFacts& facts : {RawFacts(words, piece), TextFacts(words)}) {
      const auto& clipped = facts.Channels[1].AtLimits;
      ASSERT_EQ(clipped.Count, expected.size()) << piece;
      for (std::size_t k = 0; k < clipped.Kept(); ++k) EXPECT_EQ(clipped.Places[k].Word, expected[k]) << k;
      EXPECT_EQ(facts.Channels[0].AtLimits.Count, 0u);
      EXPECT_EQ(facts.Channels[2].AtLimits.Count, 0u);
      EXPECT_EQ(facts.Channels[1].Min, -32768);
      EXPECT_EQ(facts.Channels[1].Max, 32767);
    }
  }
  // Where a place is: the byte offset in Raw, the line in text.
  EXPECT_EQ(RawFacts(words, 5).Channels[1].AtLimits.Places[0].Where, 4 * expected[0]);
  EXPECT_EQ(TextFacts(words).Channels[1].AtLimits.Places[0].Where, expected[0] + 2);
}

}  // namespace
}  // namespace recording_test
