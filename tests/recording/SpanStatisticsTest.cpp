// A span's figures per channel (count, min, max, mean, RMS), which come
// from the index's sums for whole groups and from the blocks at the span's
// ends, are those of a plain loop over the samples the file holds: in
// every form, for spans at and across the borders of blocks and groups,
// while a Raw file is still being indexed, and after the file grew or was
// cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/Env.h"
#include "recording/IndexWorker.h"
#include "recording/Recording.h"
#include "recording/RecordingFiles.h"
#include "recording/SpanStatistics.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using recording::Recording;
using recording::SpanStatistics;
using namespace recording_test;

constexpr std::size_t kGroup = recording::BlockGroup::kBlocks;

// The figures of samples[first, last), those that `counted` lets in; the
// words past the samples are unread.
template <typename Counted>
SpanStatistics PlainFigures(const std::vector<format::Sample>& samples, std::uint64_t first, std::uint64_t last,
                            Counted counted) {
  SpanStatistics out;
  std::array<double, format::kChannels> sum{};
  std::array<double, format::kChannels> squares{};
  for (std::uint64_t word = first; word < last; ++word) {
    if (word >= samples.size() || !counted(word)) {
      ++out.Unread;
      continue;
    }
    const format::Sample& sample = samples[static_cast<std::size_t>(word)];
    if (sample.Invalid) continue;
    recording::SpanFigures& figures = out.Channels[sample.Channel];
    if (figures.Count == 0 || sample.Counts < figures.Min) figures.Min = sample.Counts;
    if (figures.Count == 0 || sample.Counts > figures.Max) figures.Max = sample.Counts;
    ++figures.Count;
    sum[sample.Channel] += sample.Counts;
    squares[sample.Channel] += static_cast<double>(sample.Counts) * sample.Counts;
  }
  for (unsigned c = 0; c < format::kChannels; ++c) {
    recording::SpanFigures& figures = out.Channels[c];
    if (figures.Count == 0) continue;
    figures.Mean = sum[c] / static_cast<double>(figures.Count);
    figures.Rms = std::sqrt(squares[c] / static_cast<double>(figures.Count));
  }
  return out;
}

SpanStatistics PlainFigures(const std::vector<format::Sample>& samples, std::uint64_t first, std::uint64_t last) {
  return PlainFigures(samples, first, last, [](std::uint64_t) { return true; });
}

void ExpectSameFigures(const SpanStatistics& got, const SpanStatistics& want) {
  EXPECT_EQ(got.Unread, want.Unread);
  for (unsigned c = 0; c < format::kChannels; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    const recording::SpanFigures& g = got.Channels[c];
    const recording::SpanFigures& w = want.Channels[c];
    ASSERT_EQ(g.Count, w.Count);
    if (w.Count == 0) continue;
    EXPECT_EQ(g.Min, w.Min);
    EXPECT_EQ(g.Max, w.Max);
    EXPECT_NEAR(g.Mean, w.Mean, 1e-9 * 32768);
    EXPECT_NEAR(g.Rms, w.Rms, 1e-9 * 32768);
  }
}

// A place among the samples: `Offset` samples from the start of block
// `Block` of the index (text blocks vary in length), or from the end.
struct Place {
  static constexpr std::size_t kEnd = std::numeric_limits<std::size_t>::max();
  std::size_t Block = 0;
  std::int64_t Offset = 0;

  std::uint64_t In(const Recording& recording) const {
    const std::uint64_t at = Block == kEnd ? recording.WordCount() : recording.Blocks().at(Block).FirstWord;
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(at) + Offset);
  }
};

struct SpanCase {
  const char* What;
  Place First;
  Place Last;
};

constexpr Place kEnd{Place::kEnd, 0};

const SpanCase kSpans[] = {
    {"nothing", {1, 0}, {1, 0}},
    {"backwards", {4, 0}, {3, 0}},
    {"the first sample", {0, 0}, {0, 1}},
    {"the last sample of a block", {1, -1}, {1, 0}},
    {"the first sample of a group", {kGroup, 0}, {kGroup, 1}},
    {"the last sample", {Place::kEnd, -1}, kEnd},
    {"within a block", {3, 5}, {4, -5}},
    {"across a block's border", {3, -3}, {3, 3}},
    {"one whole block", {3, 0}, {4, 0}},
    {"across a group's border", {kGroup - 1, -7}, {kGroup + 1, 7}},
    {"one whole group", {kGroup, 0}, {2 * kGroup, 0}},
    {"a group and a sample either side", {kGroup, -1}, {2 * kGroup, 1}},
    {"whole groups and the ends of others", {100, 11}, {Place::kEnd, -13}},
    {"from within the last group to the end", {2 * kGroup, 3}, kEnd},
    {"the whole file", {0, 0}, kEnd},
    {"past the end", {Place::kEnd, -10}, {Place::kEnd, 50}},
};

class SpanForm : public ::testing::TestWithParam<std::uint8_t> {
 protected:
  std::string Name() const { return LogName(GetParam()); }
  std::string Path() const { return (scratch_.Path() / Name()).string(); }
  // More than three groups' worth of samples in the form's blocks.
  std::size_t SampleCount() const {
    const std::size_t blockWords = GetParam() == format::lfRaw ? Recording::kRawBlockWords : 256;
    return (3 * kGroup + 60) * blockWords + 77;
  }

  testing_support::ScratchDirectory scratch_;
};

TEST_P(SpanForm, AreThoseOfThePlainLoop) {
  const auto words = ScanWords(SampleCount());
  WriteFile(Name(), LogBytes(GetParam(), words));
  const auto samples = ExpectedSamples(GetParam(), words);
  const Recording recording(platform::DefaultEnv(), Path());
  ASSERT_EQ(recording.WordCount(), samples.size());
  ASSERT_GT(recording.Blocks().size(), 2 * kGroup + 1);
  for (const SpanCase& span : kSpans) {
    const std::uint64_t first = span.First.In(recording);
    const std::uint64_t last = span.Last.In(recording);
    SCOPED_TRACE(std::string(span.What) + ": " + std::to_string(first) + " to " + std::to_string(last));
    ExpectSameFigures(recording::StatisticsOf(recording, first, last), PlainFigures(samples, first, last));
  }
}

// Written in pieces cut anywhere (within a word, a line, a block): after
// each Refresh the figures are those of the samples it shows, the last
// block's sums taken out and put in again as it fills.
TEST_P(SpanForm, FollowTheFileAsItGrows) {
  const auto words = ScanWords(SampleCount() / 2);
  const std::string bytes = LogBytes(GetParam(), words);
  const auto samples = ExpectedSamples(GetParam(), words);
  const std::size_t header = format::HeaderLine(GetParam()).size();
  WriteFile(Name(), bytes.substr(0, header + 4001));
  Recording recording(platform::DefaultEnv(), Path());
  for (std::size_t written = header + 4001; written < bytes.size();) {
    const std::size_t more = std::min(bytes.size() - written, written / 3 + 1237);
    WriteFile(Name(), bytes.substr(written, more), std::ios::app);
    written += more;
    recording.Refresh();
    SCOPED_TRACE(std::to_string(written) + " bytes written, " + std::to_string(recording.WordCount()) + " samples");
    ASSERT_LE(recording.WordCount(), samples.size());
    const std::vector<format::Sample> shown(samples.begin(),
                                            samples.begin() + static_cast<std::ptrdiff_t>(recording.WordCount()));
    ExpectSameFigures(recording::StatisticsOf(recording, 0, recording.WordCount()),
                      PlainFigures(shown, 0, recording.WordCount()));
    const std::uint64_t middle = recording.WordCount() / 2;
    ExpectSameFigures(recording::StatisticsOf(recording, middle / 3, middle + 999),
                      PlainFigures(shown, middle / 3, middle + 999));
  }
  EXPECT_EQ(recording.WordCount(), samples.size());
}

// Cut short beneath the reader: the figures asked for before the next
// Refresh come back (a read past the cut is only short), and after it they
// are those of the samples that remain, from an index built again.
TEST_P(SpanForm, AfterACutAreThoseOfTheSamplesThatRemain) {
  const auto words = ScanWords(SampleCount());
  const std::string bytes = LogBytes(GetParam(), words);
  const auto samples = ExpectedSamples(GetParam(), words);
  WriteFile(Name(), bytes);
  Recording recording(platform::DefaultEnv(), Path());
  const std::uint64_t cut = bytes.size() * 2 / 3 + 5;
  fs::resize_file(Name(), cut);
  const SpanStatistics before = recording::StatisticsOf(recording, 1000, recording.WordCount() - 1000);
  std::uint64_t counted = before.Unread;
  for (const recording::SpanFigures& figures : before.Channels) counted += figures.Count;
  EXPECT_LE(counted, recording.WordCount() - 2000);

  EXPECT_TRUE(recording.Refresh());
  recording.WaitUntilIndexed();
  ASSERT_LT(recording.WordCount(), samples.size());
  const std::vector<format::Sample> remain(samples.begin(),
                                           samples.begin() + static_cast<std::ptrdiff_t>(recording.WordCount()));
  for (const SpanCase& span : kSpans) {
    const std::uint64_t first = span.First.In(recording);
    const std::uint64_t last = span.Last.In(recording);
    SCOPED_TRACE(std::string(span.What) + ": " + std::to_string(first) + " to " + std::to_string(last));
    ExpectSameFigures(recording::StatisticsOf(recording, first, last), PlainFigures(remain, first, last));
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, SpanForm, ::testing::ValuesIn(kAllForms), FormTestName);

// A Raw file indexed on the worker shows its whole length at once: the
// blocks not read yet are left out and counted as unread, those read (the
// sampled ones spread over the file first) counted, and once the worker is
// done every sample is.
TEST(SpanStatistics, OfARawFileBeingIndexedLeaveOutTheBlocksNotReadYet) {
  testing_support::ScratchDirectory scratch;
  const auto words = SampledRawWords();
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, LogBytes(format::lfRaw, words));
  const auto samples = DecodedAll(words);
  const std::uint64_t total = samples.size();
  // The whole file, and a span from within one group to within another.
  const std::uint64_t spans[][2] = {{0, total}, {total / 5 + 333, total / 2 + 4444}};

  Recording recording(platform::DefaultEnv(), (scratch.Path() / name).string(), Recording::Indexing::InBackground);
  bool sawUnread = false;
  // Looks at a few of the index's states on the way, each against the
  // blocks read by then.
  for (int look = 0; look < 4 && recording.IndexingNow(); ++look) {
    recording.TakeIndexed();
    const auto read = [&](std::uint64_t word) {
      return recording.Blocks()[static_cast<std::size_t>(word / Recording::kRawBlockWords)].Words > 0;
    };
    for (const auto& span : spans) {
      SCOPED_TRACE("look " + std::to_string(look) + ", " + std::to_string(span[0]) + " to " + std::to_string(span[1]));
      const SpanStatistics now = recording::StatisticsOf(recording, span[0], span[1]);
      sawUnread = sawUnread || now.Unread > 0;
      ExpectSameFigures(now, PlainFigures(samples, span[0], span[1], read));
    }
    std::this_thread::yield();
  }
  recording.WaitUntilIndexed();
  for (const auto& span : spans) {
    SCOPED_TRACE("indexed, " + std::to_string(span[0]) + " to " + std::to_string(span[1]));
    const SpanStatistics done = recording::StatisticsOf(recording, span[0], span[1]);
    EXPECT_EQ(done.Unread, 0u);
    ExpectSameFigures(done, PlainFigures(samples, span[0], span[1]));
  }
  EXPECT_TRUE(sawUnread) << "the first look found the whole file indexed";
}

// Cut short and indexed again on the worker: until it is done the blocks
// read again are counted and the others left out, none of them held over
// from the index before the cut.
TEST(SpanStatistics, OfARawFileCutShortCountOnlyTheBlocksReadAgain) {
  testing_support::ScratchDirectory scratch;
  const auto words = SampledRawWords();
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, LogBytes(format::lfRaw, words));
  const auto samples = DecodedAll(words);
  Recording recording(platform::DefaultEnv(), (scratch.Path() / name).string(), Recording::Indexing::InBackground);
  recording.WaitUntilIndexed();
  const std::uint64_t cut = samples.size() * 3 / 4 * 4 + 2;
  fs::resize_file(name, cut);
  EXPECT_TRUE(recording.Refresh());
  const std::uint64_t remain = cut / 4;
  ASSERT_EQ(recording.WordCount(), remain);
  for (int look = 0; look < 4 && recording.IndexingNow(); ++look) {
    recording.TakeIndexed();
    const auto read = [&](std::uint64_t word) {
      return recording.Blocks()[static_cast<std::size_t>(word / Recording::kRawBlockWords)].Words > 0;
    };
    SCOPED_TRACE("look " + std::to_string(look));
    ExpectSameFigures(recording::StatisticsOf(recording, 0, remain), PlainFigures(samples, 0, remain, read));
    std::this_thread::yield();
  }
  recording.WaitUntilIndexed();
  const SpanStatistics done = recording::StatisticsOf(recording, 0, remain);
  ExpectSameFigures(done, PlainFigures(samples, 0, remain));
}

}  // namespace
