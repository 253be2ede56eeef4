// The index built on the worker thread: whatever the window draws while it
// runs is either marked as still loading or exactly what the whole file
// gives, and in the end the index is the one a reading in full makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "recording/ReadSamples.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/Decimation.h"
#include "recording/IndexWorker.h"
#include "recording/Recording.h"

namespace {
using viewer::DecimatedView;
using recording::Recording;
using namespace recording_test;

constexpr unsigned kColumns = 700;

// Columns not marked as loading must be final: the same extents and
// invalid counts as the whole file's.
void ExpectLoadedColumnsFinal(const DecimatedView& now, const DecimatedView& whole) {
  for (unsigned column = 0; column < kColumns; ++column) {
    if (now.Loading[column]) continue;
    ASSERT_EQ(now.Invalid[column], whole.Invalid[column]) << "column " << column;
    for (unsigned c = 0; c < format::kChannels; ++c) {
      ASSERT_EQ(now.Channels[c][column], whole.Channels[c][column]) << "channel " << c << " column " << column;
    }
  }
}

// Large enough that the worker first samples blocks spread over the file.
TEST(BackgroundIndex, ARawFileShowsItsWholeLengthAndFillsInUntilItIsAllRead) {
  testing_support::ScratchDirectory scratch;
  const auto words = SampledRawWords();
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, LogBytes(format::lfRaw, words));
  const std::string path = (scratch.Path() / name).string();

  const Recording whole(platform::DefaultEnv(), path);
  const DecimatedView wholeView = viewer::Decimate(whole, 0, words.size(), kColumns);

  Recording recording(platform::DefaultEnv(), path, Recording::Indexing::InBackground);
  // The length is known before a word is read.
  EXPECT_EQ(recording.WordCount(), words.size());
  int looks = 0;
  bool sawLoading = false;
  double fraction = 0;
  while (recording.IndexingNow()) {
    recording.TakeIndexed();
    // Both halves of the pass in order count, and only once.
    EXPECT_GE(recording.IndexedFraction(), fraction);
    EXPECT_LE(recording.IndexedFraction(), 1.0);
    fraction = recording.IndexedFraction();
    const DecimatedView now = viewer::Decimate(recording, 0, recording.WordCount(), kColumns);
    for (bool loading : now.Loading) sawLoading = sawLoading || loading;
    ExpectLoadedColumnsFinal(now, wholeView);
    ++looks;
    std::this_thread::yield();
  }
  EXPECT_GT(looks, 0);
  EXPECT_TRUE(sawLoading) << "the first look found the whole file indexed";
  EXPECT_EQ(recording.IndexedFraction(), 1.0);
  EXPECT_EQ(recording.PendingBytes(), 0u);
  EXPECT_EQ(recording.Damage(), "");
  const DecimatedView done = viewer::Decimate(recording, 0, recording.WordCount(), kColumns);
  for (bool loading : done.Loading) ASSERT_FALSE(loading);
  ExpectLoadedColumnsFinal(done, wholeView);
  EXPECT_EQ(ReadAll(recording), DecodedAll(std::vector<std::uint32_t>(words.begin(), words.end())));
}

// The text forms are read in order: the samples indexed grow as a prefix of
// the whole, the length shown is estimated from the part read, and the
// columns past the part read are marked as loading.
TEST(BackgroundIndex, ATextFileIsReadInOrderAndShowsItsEstimatedLength) {
  testing_support::ScratchDirectory scratch;
  for (std::uint8_t form : {format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    SCOPED_TRACE(format::FormName(form));
    // Each form's file well past what a poll reads at once.
    std::vector<std::uint32_t> words = ScanWords(200000);
    std::string bytes = LogBytes(form, words, 4096);
    while (bytes.size() < 2 * Recording::kInlineGrowthBytes) {
      words = ScanWords(words.size() * 2);
      bytes = LogBytes(form, words, 4096);
    }
    const std::string name = LogName(form);
    WriteFile(name, bytes);
    const std::string path = (scratch.Path() / name).string();
    const auto expected = ExpectedSamples(form, words, 4096);
    const Recording whole(platform::DefaultEnv(), path);
    Recording recording(platform::DefaultEnv(), path, Recording::Indexing::InBackground);
    ASSERT_TRUE(recording.IndexingNow());
    std::uint64_t before = recording.IndexedWords();
    bool estimated = false;
    while (recording.IndexingNow()) {
      recording.TakeIndexed();
      ASSERT_GE(recording.IndexedWords(), before);
      before = recording.IndexedWords();
      estimated = estimated || recording.WordCount() > recording.IndexedWords();
      const std::uint64_t span = std::min<std::uint64_t>(recording.WordCount(), expected.size());
      ExpectLoadedColumnsFinal(viewer::Decimate(recording, 0, span, kColumns), viewer::Decimate(whole, 0, span, kColumns));
      std::this_thread::yield();
    }
    EXPECT_TRUE(estimated);
    EXPECT_EQ(recording.Damage(), "");
    EXPECT_EQ(recording.WordCount(), expected.size());
    EXPECT_EQ(ReadAll(recording), expected);
  }
}

// A large text file's lines are sampled over it first: each sample shows
// real lines of the file, placed near where the index later puts them.
TEST(BackgroundIndex, ALargeTextFileIsPreviewedFromLinesSpreadOverIt) {
  testing_support::ScratchDirectory scratch;
  for (std::uint8_t form : {format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    SCOPED_TRACE(format::FormName(form));
    std::vector<std::uint32_t> words = ScanWords(1u << 20);
    std::string bytes = LogBytes(form, words, 4096);
    // Large enough that the worker samples it first.
    const std::size_t sampledFrom = 4 * recording::IndexWorker::kSampledBlocks * Recording::kRawBlockWords * 4;
    while (bytes.size() <= sampledFrom) {
      words = ScanWords(words.size() * 3 / 2);
      bytes = LogBytes(form, words, 4096);
    }
    const std::string name = LogName(form);
    WriteFile(name, bytes);
    const std::string path = (scratch.Path() / name).string();
    Recording recording(platform::DefaultEnv(), path, Recording::Indexing::InBackground);
    recording.WaitUntilIndexed();
    EXPECT_EQ(recording.Damage(), "");
    ASSERT_EQ(recording.WordCount(), ExpectedSamples(form, words, 4096).size());
    const auto& preview = recording.Preview();
    EXPECT_GT(preview.size(), recording::IndexWorker::kSampledBlocks / 2);
    const recording::SampleBlock& all = recording.Groups().front().Summary;
    for (const recording::SampleBlock& sampled : preview) {
      ASSERT_GT(sampled.Words, 0u);
      // Where the index put the line the sample begins with: the estimate
      // within a few columns of a wide screen.
      const auto& blocks = recording.Blocks();
      const auto after = std::upper_bound(blocks.begin(), blocks.end(), sampled.Offset,
                                          [](std::uint64_t at, const recording::SampleBlock& b) { return at < b.Offset; });
      ASSERT_NE(after, blocks.begin());
      const std::uint64_t placed = std::prev(after)->FirstWord;
      const double off = std::abs(static_cast<double>(sampled.FirstWord) - static_cast<double>(placed));
      EXPECT_LT(off, 0.005 * static_cast<double>(recording.WordCount())) << "at byte " << sampled.Offset;
      for (unsigned c = 0; c < format::kChannels; ++c) {
        if (((sampled.Present >> c) & 1u) == 0) continue;
        EXPECT_TRUE((all.Present >> c) & 1u);
        EXPECT_GE(sampled.Min[c], all.Min[c]);
        EXPECT_LE(sampled.Max[c], all.Max[c]);
      }
    }
  }
}

// Growth too large to read during a poll goes to the worker, and a
// recording dropped while its worker reads stops it.
TEST(BackgroundIndex, LargeGrowthIsReadOnTheWorkerAndClosingStopsIt) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(3 * Recording::kInlineGrowthBytes / 4 + 1000);
  const std::string name = LogName(format::lfRaw);
  const std::string bytes = LogBytes(format::lfRaw, words);
  WriteFile(name, bytes.substr(0, 4000));
  const std::string path = (scratch.Path() / name).string();
  Recording recording(platform::DefaultEnv(), path, Recording::Indexing::InBackground);
  ASSERT_EQ(recording.WordCount(), 1000u);
  WriteFile(name, bytes.substr(4000), std::ios::app);
  EXPECT_TRUE(recording.Refresh());
  EXPECT_TRUE(recording.IndexingNow());
  recording.WaitUntilIndexed();
  EXPECT_FALSE(recording.IndexingNow());
  EXPECT_EQ(ReadAll(recording), DecodedAll(words));

  for (int i = 0; i < 3; ++i) {
    Recording dropped(platform::DefaultEnv(), path, Recording::Indexing::InBackground);
    EXPECT_TRUE(dropped.IndexingNow());
  }
}

}  // namespace
