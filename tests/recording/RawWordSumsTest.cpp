// A Raw block's sums, taken four words at a time when the words follow a
// fixed scan, are those of the words added one by one, for every scan and
// for words that break it anywhere: the lowest and highest counts per
// channel, and the count, sum and sum of squares the index adds up by
// groups.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "format/Sample.h"
#include "format/SampleWord.h"
#include "recording/RawWordSums.h"
#include "recording/SampleBlock.h"
#include "recording/SampleSums.h"

namespace {

std::uint32_t Word(unsigned channel, int counts, unsigned gain) {
  return channel << 20 | gain << 16 | static_cast<std::uint16_t>(counts);
}

std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t word : words) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return bytes;
}

void ExpectSameSums(const std::vector<std::uint32_t>& words, const std::string& what) {
  recording::SampleBlock oneByOne;
  // The sums by a plain loop of their own.
  std::array<std::uint64_t, format::kChannels> count{};
  std::array<std::int64_t, format::kChannels> sum{};
  std::array<std::uint64_t, format::kChannels> squares{};
  for (const std::uint32_t word : words) {
    const format::Sample sample = format::SampleOfWord(word);
    oneByOne.Add(sample);
    if (sample.Invalid) continue;
    ++count[sample.Channel];
    sum[sample.Channel] += sample.Counts;
    squares[sample.Channel] += static_cast<std::uint64_t>(std::int64_t{sample.Counts} * sample.Counts);
  }
  recording::SampleBlock summed;
  recording::SampleSums sums;
  const std::vector<std::uint8_t> bytes = Bytes(words);
  recording::AddRawWords(bytes.data(), words.size(), summed, sums);
  for (unsigned c = 0; c < format::kChannels; ++c) {
    EXPECT_EQ(sums.Channels[c].Count, count[c]) << what << ", channel " << c;
    EXPECT_EQ(sums.Channels[c].Sum, sum[c]) << what << ", channel " << c;
    EXPECT_EQ(sums.Channels[c].Squares, squares[c]) << what << ", channel " << c;
  }
  EXPECT_EQ(summed.Words, oneByOne.Words) << what;
  EXPECT_EQ(summed.Invalid, oneByOne.Invalid) << what;
  ASSERT_EQ(summed.Present, oneByOne.Present) << what;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if ((oneByOne.Present & (1u << c)) == 0) continue;
    EXPECT_EQ(summed.Min[c], oneByOne.Min[c]) << what << ", channel " << c;
    EXPECT_EQ(summed.Max[c], oneByOne.Max[c]) << what << ", channel " << c;
  }
}

TEST(RawWordSums, AreThoseOfTheWordsOneByOne) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyCounts(-32768, 32767);
  for (unsigned channels = 1; channels <= 8; ++channels) {
    for (unsigned firstChannel : {0u, channels - 1}) {
      for (std::size_t count : {1u, 2u, 7u, 16u, 57u, 1000u, 1024u}) {
        std::vector<std::uint32_t> words;
        for (std::size_t i = 0; i < count; ++i) {
          const unsigned channel = static_cast<unsigned>((firstChannel + i) % channels);
          words.push_back(Word(channel, anyCounts(random), static_cast<unsigned>(i % 3)));
        }
        const std::string scan = std::to_string(channels) + " channels from " + std::to_string(firstChannel) +
                                 ", " + std::to_string(count) + " words";
        ExpectSameSums(words, scan);
        // The extremes of the counts, where 16-bit compares could wrap.
        words[count / 2] = (words[count / 2] & 0xFFFF0000u) | 0x8000u;
        words[count - 1] = (words[count - 1] & 0xFFFF0000u) | 0x7FFFu;
        ExpectSameSums(words, scan + ", extremes");
        // Every word of the first channel invalid: that channel has none.
        std::vector<std::uint32_t> silent = words;
        for (std::size_t i = 0; i < count; i += channels) silent[i] |= 0x80000000u;
        ExpectSameSums(silent, scan + ", the first channel all invalid");
        // One word that breaks the scan, at the start, within, at the end.
        for (std::size_t at : {std::size_t{0}, count / 3, count - 1}) {
          std::vector<std::uint32_t> broken = words;
          broken[at] = words[at] | 0x80000000u;  // invalid in its channel's place, as the board sends it
          ExpectSameSums(broken, scan + ", invalid in its place at " + std::to_string(at));
          broken[at] = 0x80001234u;  // invalid, channel bits and all
          ExpectSameSums(broken, scan + ", invalid at " + std::to_string(at));
          broken[at] = Word(format::SampleWord::Channel(words[at]) ^ 5u, 99, 1);  // out of step
          ExpectSameSums(broken, scan + ", a stray at " + std::to_string(at));
        }
      }
    }
  }
}

// Full-scale counts over many more words than a block, all in one scan:
// the sums taken four at a time must not wrap in their lanes.
TEST(RawWordSums, HoldFullScaleCountsOverManyWords) {
  for (const int counts : {-32768, 32767}) {
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < (std::size_t{1} << 20); ++i) words.push_back(Word(static_cast<unsigned>(i % 8), counts, 2));
    ExpectSameSums(words, "counts " + std::to_string(counts));
  }
}

TEST(RawWordSums, AddToWhatTheBlockHolds) {
  std::vector<std::uint32_t> words;
  for (int i = 0; i < 64; ++i) words.push_back(Word(static_cast<unsigned>(i % 4), i - 32, 1));
  recording::SampleBlock block;
  block.Add(format::Sample{-500, 2, false});
  block.Add(format::Sample{0, 0, true});
  const std::vector<std::uint8_t> bytes = Bytes(words);
  recording::AddRawWords(bytes.data(), words.size(), block);
  EXPECT_EQ(block.Words, 66u);
  EXPECT_EQ(block.Invalid, 1u);
  EXPECT_EQ(block.Present, 0x0F);
  EXPECT_EQ(block.Min[2], -500);
  EXPECT_EQ(block.Max[3], 31);
}

}  // namespace
