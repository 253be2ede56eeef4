// A log still being written: the viewer reads what was appended, and never
// a half word or half line as data.

#include <gtest/gtest.h>


#include <filesystem>
#include <string>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "recording/ReadSamples.h"
#include "support/ScratchDirectory.h"
#include "recording/Recording.h"

namespace {

using recording::Recording;
using namespace recording_test;

class GrowingForm : public ::testing::TestWithParam<std::uint8_t> {
 protected:
  void Append(const std::string& bytes) { WriteFile(name_, bytes, std::ios::app); }

  testing_support::ScratchDirectory scratch_;
  std::string name_ = LogName(GetParam());
  std::string path_ = (scratch_.Path() / name_).string();
};

TEST_P(GrowingForm, HalfASampleWaitsForItsRest) {
  const auto words = ScanWords(2000, 13);
  const std::string full = LogBytes(GetParam(), words, 100);
  const auto expected = ExpectedSamples(GetParam(), words, 100);
  // The file as the writer creates it: the header alone (or nothing).
  const std::size_t headerSize = format::HeaderLine(GetParam()).size();
  WriteFile(name_, full.substr(0, headerSize / 2));
  Recording recording(platform::DefaultEnv(), path_);
  Append(full.substr(headerSize / 2, headerSize - headerSize / 2));
  recording.Refresh();
  EXPECT_EQ(recording.WordCount(), 0u);

  // Grow in uneven steps, each ending inside a word or a line.
  std::size_t written = headerSize;
  for (std::size_t step = 1; written < full.size(); step = step * 3 + 7) {
    const std::size_t next = std::min(full.size(), written + step);
    Append(full.substr(written, next - written));
    written = next;
    recording.Refresh();
    ASSERT_EQ(recording.Damage(), "");
    const auto samples = ReadAll(recording);
    ASSERT_EQ(samples.size(), recording.WordCount());
    ASSERT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin())) << "at byte " << written;
    const auto pendingBytes = static_cast<std::size_t>(recording.PendingBytes());
    const std::string pending = full.substr(written - pendingBytes, pendingBytes);
    if (GetParam() == format::lfRaw) {
      ASSERT_EQ(recording.WordCount(), written / 4);
    } else {
      ASSERT_EQ(pending.find('\n'), std::string::npos) << "a whole line was left unread";
    }
  }
  EXPECT_EQ(recording.WordCount(), words.size());
  EXPECT_EQ(recording.PendingBytes(), 0u);
}

// The case the operator meets: a half line or half word appears, and only
// when its rest arrives does the sample show.
TEST_P(GrowingForm, OneSampleInTwoHalves) {
  const auto words = ScanWords(9, 0);
  const std::string first = LogBytes(GetParam(), {words.begin(), words.begin() + 8}, 8);
  const std::string all = LogBytes(GetParam(), words, 8);
  const std::string last = all.substr(first.size());
  WriteFile(name_, first);
  Recording recording(platform::DefaultEnv(), path_);
  ASSERT_EQ(recording.WordCount(), 8u);

  Append(last.substr(0, last.size() / 2));
  EXPECT_FALSE(recording.Refresh());
  EXPECT_EQ(recording.WordCount(), 8u);
  EXPECT_EQ(recording.PendingBytes(), last.size() / 2);

  Append(last.substr(last.size() / 2));
  EXPECT_TRUE(recording.Refresh());
  ASSERT_EQ(recording.WordCount(), 9u);
  EXPECT_EQ(recording.At(8), format::SampleOfWord(words[8]));
  EXPECT_EQ(recording.PendingBytes(), 0u);
}

// A file cut short keeps every whole sample that remains, exactly as a
// fresh open of what remains shows them, and reads on when it grows again.
TEST_P(GrowingForm, AFileThatShrinksKeepsTheWholeSamplesThatRemainAndReadsOn) {
  const auto words = ScanWords(3000, 0);
  const std::string full = LogBytes(GetParam(), words, 100);
  const auto expected = ExpectedSamples(GetParam(), words, 100);
  WriteFile(name_, full);
  Recording recording(platform::DefaultEnv(), path_);
  std::filesystem::resize_file(scratch_.Path() / name_, full.size() / 2);
  EXPECT_TRUE(recording.Refresh());
  EXPECT_EQ(recording.LastChange(), recording::FileChange::Shrank);
  EXPECT_EQ(recording.Damage(), "");
  const Recording fresh(platform::DefaultEnv(), path_);
  EXPECT_EQ(recording.WordCount(), fresh.WordCount());
  EXPECT_GT(recording.WordCount(), words.size() * 2 / 5);
  EXPECT_EQ(ReadAll(recording), ReadAll(fresh));
  const auto samples = ReadAll(recording);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin()));

  Append(full.substr(full.size() / 2));
  EXPECT_TRUE(recording.Refresh());
  EXPECT_EQ(recording.LastChange(), recording::FileChange::Grew);
  EXPECT_EQ(ReadAll(recording), expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, GrowingForm, ::testing::ValuesIn(kAllForms), FormTestName);

}  // namespace
