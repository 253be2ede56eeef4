// A Raw recording past 2 GiB, more than a 32-bit process has address space
// to map: it opens there too, and its last samples read, alone and through
// the index.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "recording/Recording.h"
#include "support/ScratchDirectory.h"
#include "format/LogFormat.h"
#include "format/Sample.h"

namespace {

using recording::Recording;
using namespace recording_test;

// Real blocks at the start and past the 2 GiB mark, and between them a
// hole the file system keeps sparse, so the test costs no 2 GiB of disk.
// The hole reads as zero bytes, which a Raw reader takes as what they are:
// zero words, channel 0's valid sample of 0 counts.
TEST(LargeFile, ARawRecordingPastTwoGibibytesReadsToItsEnd) {
  testing_support::ScratchDirectory scratch;
  const std::string path = (scratch.Path() / LogName(format::lfRaw)).string();
  const auto head = ScanWords(4 * Recording::kRawBlockWords, 37, 1);
  const auto tail = ScanWords(4 * Recording::kRawBlockWords, 41, 2);
  const std::uint64_t tailAt = (std::uint64_t{1} << 31) + (std::uint64_t{1} << 20);
  WriteFile(path, LogBytes(format::lfRaw, head));
  std::filesystem::resize_file(path, tailAt);
  WriteFile(path, LogBytes(format::lfRaw, tail), std::ios::app);
  const std::uint64_t words = tailAt / 4 + tail.size();
  ASSERT_EQ(std::filesystem::file_size(path), words * 4);

  Recording recording(platform::DefaultEnv(), path, Recording::Indexing::InBackground);
  EXPECT_EQ(recording.Damage(), "");
  ASSERT_EQ(recording.WordCount(), words);
  // Read alone, before the index reaches them.
  for (std::size_t i = 0; i < tail.size(); i += 97) {
    EXPECT_EQ(recording.At(tailAt / 4 + i), format::SampleOfWord(tail[i])) << i;
  }
  EXPECT_EQ(recording.At(words - 1), format::SampleOfWord(tail.back()));
  EXPECT_EQ(recording.At(0), format::SampleOfWord(head.front()));
  const format::Sample zero{0, 0, false};
  EXPECT_EQ(recording.At(head.size()), zero);
  EXPECT_EQ(recording.At(tailAt / 4 - 1), zero);

  // Through the index: the last block decodes to the tail's last words.
  recording.WaitUntilIndexed();
  EXPECT_EQ(recording.Damage(), "");
  ASSERT_EQ(recording.IndexedWords(), words);
  const std::size_t last = recording.Blocks().size() - 1;
  ASSERT_EQ(recording.BlockOf(words - 1), last);
  std::vector<format::Sample> samples;
  recording.DecodeBlock(last, samples);
  ASSERT_EQ(samples.size(), Recording::kRawBlockWords);
  const std::vector<std::uint32_t> lastWords(tail.end() - Recording::kRawBlockWords, tail.end());
  EXPECT_EQ(samples, DecodedAll(lastWords));
  std::vector<format::Sample> hole;
  recording.DecodeBlock(recording.BlockOf(tailAt / 4 - 1), hole);
  EXPECT_EQ(hole, std::vector<format::Sample>(Recording::kRawBlockWords, zero));
}

}  // namespace
