// A file shown while others cut it short, copy over it, replace it or
// delete it: nothing that reads it faults, Refresh tells what happened, and
// what is shown is always one file's samples, never old and new mixed.

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "recording/ReadSamples.h"
#include "support/ScratchDirectory.h"
#include "support/TestPlatform.h"
#include "viewer/common/Decimation.h"
#include "recording/Recording.h"

namespace {

namespace fs = std::filesystem;
using recording::FileChange;
using recording::Recording;
using namespace recording_test;

bool IsPrefixOf(const std::vector<format::Sample>& part, const std::vector<format::Sample>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

class ChangedForm : public ::testing::TestWithParam<std::uint8_t> {
 protected:
  fs::path Shown() const { return scratch_.Path() / LogName(GetParam()); }
  std::string ShownPath() const { return Shown().string(); }

  testing_support::ScratchDirectory scratch_;
};

// The file cut short with nothing told: every read a draw or a readout
// makes still returns (the pages past the cut are gone; touching one in
// place would kill the process), the recording knows before the next poll
// that it must read again, and the poll shows what a fresh open shows.
TEST_P(ChangedForm, ACutBeneathTheReaderNeverFaultsAndIsReadAgain) {
  const auto words = ScanWords(60000, 0);
  const std::string bytes = LogBytes(GetParam(), words, 100);
  const auto expected = ExpectedSamples(GetParam(), words, 100);
  for (const std::uint64_t cut : {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{4096}, std::uint64_t{13288},
                                  std::uint64_t{bytes.size() / 3}}) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
    WriteFile(Shown(), bytes);
    Recording recording(platform::DefaultEnv(), ShownPath());
    ASSERT_EQ(recording.WordCount(), words.size());
    fs::resize_file(Shown(), cut);

    EXPECT_TRUE(recording.ChangedBeyondGrowth());
    const auto before = ReadAll(recording);
    ASSERT_EQ(before.size(), words.size());
    (void)viewer::Decimate(recording, 0, recording.WordCount(), 1500);
    (void)recording.At(recording.WordCount() - 1);
    // Whatever lies before the cut reads as it was.
    Recording fresh(platform::DefaultEnv(), ShownPath());
    const auto remaining = ReadAll(fresh);
    EXPECT_TRUE(std::equal(remaining.begin(), remaining.end(), before.begin()));

    EXPECT_TRUE(recording.Refresh());
    EXPECT_EQ(recording.LastChange(), FileChange::Shrank);
    EXPECT_EQ(recording.Damage(), "");
    EXPECT_EQ(recording.WordCount(), fresh.WordCount());
    EXPECT_EQ(ReadAll(recording), remaining);
    EXPECT_TRUE(IsPrefixOf(remaining, expected));
    EXPECT_EQ(recording.Notice(), "The file shrank from " + std::to_string(bytes.size()) + " to " + std::to_string(cut) +
                                      " bytes; showing the " + std::to_string(fresh.WordCount()) +
                                      " samples that remain.");
    EXPECT_FALSE(recording.ChangedBeyondGrowth());
    EXPECT_FALSE(recording.Refresh());
    EXPECT_EQ(recording.LastChange(), FileChange::None);
  }
}

// A file too large to index at once, cut short while its index is built or
// after: what remains is indexed again on the worker, and the notice counts
// the samples shown (those the status bar counts) all along, and at the end
// those a fresh open of what remains shows.
TEST_P(ChangedForm, ALargeFileCutShortCountsTheSamplesItShows) {
  // Twice what is indexed at once, by the bytes per word of a few.
  const std::size_t perWord = LogBytes(GetParam(), ScanWords(1000), 4096).size() / 1000;
  const std::string bytes = LogBytes(GetParam(), ScanWords(static_cast<std::size_t>(2 * Recording::kInlineGrowthBytes / perWord + 1000)), 4096);
  ASSERT_GT(bytes.size(), 2 * Recording::kInlineGrowthBytes);
  // More than is indexed at once remains.
  const std::uint64_t cut = bytes.size() * 3 / 4 + 1;
  const auto told = [&](const Recording& recording) {
    return "The file shrank from " + std::to_string(bytes.size()) + " to " + std::to_string(cut) +
           " bytes; showing the " + std::to_string(recording.WordCount()) + " samples that remain.";
  };
  for (const bool whileIndexing : {false, true}) {
    SCOPED_TRACE(whileIndexing ? "cut while indexing" : "cut once indexed");
    WriteFile(Shown(), bytes);
    Recording recording(platform::DefaultEnv(), ShownPath(), Recording::Indexing::InBackground);
    if (!whileIndexing) recording.WaitUntilIndexed();
    fs::resize_file(Shown(), cut);

    EXPECT_TRUE(recording.Refresh());
    EXPECT_EQ(recording.LastChange(), FileChange::Shrank);
    EXPECT_TRUE(recording.IndexingNow() || GetParam() == format::lfRaw);
    EXPECT_EQ(recording.Notice(), told(recording));
    while (recording.IndexingNow()) {
      recording.TakeIndexed();
      ASSERT_EQ(recording.Notice(), told(recording));
      std::this_thread::yield();
    }
    const Recording fresh(platform::DefaultEnv(), ShownPath());
    EXPECT_EQ(recording.Damage(), "");
    EXPECT_EQ(recording.WordCount(), fresh.WordCount());
    EXPECT_EQ(recording.Notice(), told(fresh));
    EXPECT_EQ(ReadAll(recording), ReadAll(fresh));
  }
}

// What became of the path, and what is shown after.
TEST_P(ChangedForm, TellsWhatBecameOfThePathAndShowsOneFileOnly) {
  if (!testing_support::kOpenRecordingsCanBeReplaced) GTEST_SKIP() << testing_support::kOpenRecordingsStay;
  const auto oldWords = ScanWords(3000, 0, 1);
  const auto newWords = ScanWords(5000, 7, 2);
  const fs::path other = scratch_.Path() / "other";
  const struct {
    const char* Name;
    void (*Change)(const fs::path& shown, const fs::path& other);
    std::size_t NewWords;  // of newWords, written to `other` first
    FileChange Want;
    const char* Notice;
    bool ShowsNew;  // or still the old file
    bool Following;
  } cases[] = {
      {"renamed over it", [](const fs::path& shown, const fs::path& from) { fs::rename(from, shown); }, 5000,
       FileChange::Replaced, "The file was replaced; reading it again from the start.", true, true},
      {"deleted, then copied anew",
       [](const fs::path& shown, const fs::path& from) {
         fs::remove(shown);
         fs::copy_file(from, shown);
       },
       5000, FileChange::Replaced, "The file was replaced; reading it again from the start.", true, true},
      {"deleted", [](const fs::path& shown, const fs::path&) { fs::remove(shown); }, 5000, FileChange::Deleted,
       "The file was deleted; showing what was read.", false, false},
      {"copied over in place, larger",
       [](const fs::path& shown, const fs::path& from) {
         fs::copy_file(from, shown, fs::copy_options::overwrite_existing);
       },
       5000, FileChange::Rewritten, "The file was overwritten; reading it again from the start.", true, true},
      {"copied over in place, smaller",
       [](const fs::path& shown, const fs::path& from) {
         fs::copy_file(from, shown, fs::copy_options::overwrite_existing);
       },
       700, FileChange::Rewritten, "The file was overwritten; reading it again from the start.", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint32_t> written(newWords.begin(), newWords.begin() + static_cast<std::ptrdiff_t>(c.NewWords));
    WriteFile(Shown(), LogBytes(GetParam(), oldWords, 100));
    WriteFile(other, LogBytes(GetParam(), written, 100));
    Recording recording(platform::DefaultEnv(), ShownPath());
    ASSERT_EQ(recording.WordCount(), oldWords.size());

    c.Change(Shown(), other);
    EXPECT_TRUE(recording.ChangedBeyondGrowth());
    EXPECT_EQ(recording.Refresh(), c.ShowsNew);
    EXPECT_EQ(recording.LastChange(), c.Want);
    EXPECT_EQ(recording.Notice(), c.Notice);
    EXPECT_EQ(recording.Damage(), "");
    EXPECT_EQ(recording.Following(), c.Following);
    const auto shown = c.ShowsNew ? ExpectedSamples(GetParam(), written, 100) : ExpectedSamples(GetParam(), oldWords, 100);
    EXPECT_EQ(ReadAll(recording), shown);
    EXPECT_EQ(recording.WordCount(), shown.size());

    // Nothing more happens: a second look finds nothing, and the file
    // (when there is one) is followed as it grows.
    EXPECT_FALSE(recording.ChangedBeyondGrowth());
    EXPECT_FALSE(recording.Refresh());
    if (c.Following) {
      WriteFile(Shown(), std::string(GetParam() == format::lfRaw ? 4 : 0, '\0'), std::ios::app);
      recording.Refresh();
      EXPECT_EQ(recording.WordCount(), shown.size() + (GetParam() == format::lfRaw ? 1 : 0));
      EXPECT_NE(recording.LastChange(), FileChange::Rewritten);
    }
    fs::remove(other);
  }
}

// A copy over the file, as cp makes it: emptied, then written from its
// start. Polls in the middle see it smaller, or its first bytes changed, or
// (when the new file begins like the old) only smaller; whichever they see,
// every poll shows a prefix of the new file and the last shows all of it.
TEST_P(ChangedForm, ACopyOverItSeenMidwayNeverMixesOldAndNew) {
  const auto oldWords = ScanWords(6000, 0, 1);
  const struct {
    const char* Name;
    std::size_t SharedWords;  // the new file begins with this many of the old's words
  } cases[] = {{"a different file", 0}, {"a file that begins like the old one", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto newWords = ScanWords(9000, 5, 3);
    std::copy(oldWords.begin(), oldWords.begin() + static_cast<std::ptrdiff_t>(c.SharedWords), newWords.begin());
    const std::string oldBytes = LogBytes(GetParam(), oldWords, 100);
    const std::string newBytes = LogBytes(GetParam(), newWords, 100);
    const auto expected = ExpectedSamples(GetParam(), newWords, 100);
    WriteFile(Shown(), oldBytes);
    Recording recording(platform::DefaultEnv(), ShownPath());

    WriteFile(Shown(), "");
    EXPECT_TRUE(recording.Refresh());
    EXPECT_EQ(recording.WordCount(), 0u);
    // Pieces that end inside words and lines, the first two still shorter
    // than the old file.
    std::size_t written = 0;
    for (const std::size_t end : {oldBytes.size() / 5, oldBytes.size() / 2 + 3, newBytes.size() * 3 / 4 + 1, newBytes.size()}) {
      WriteFile(Shown(), newBytes.substr(written, end - written), std::ios::app);
      written = end;
      recording.Refresh();
      const auto samples = ReadAll(recording);
      EXPECT_TRUE(IsPrefixOf(samples, expected)) << "after " << written << " bytes";
      EXPECT_EQ(recording.Damage(), "");
    }
    EXPECT_EQ(ReadAll(recording), expected);

    // The same copy seen only once it is done: no smaller at that poll,
    // and perhaps beginning as the old did, but no longer holding the bytes
    // last read at the old end.
    WriteFile(Shown(), oldBytes);
    Recording late(platform::DefaultEnv(), ShownPath());
    WriteFile(Shown(), newBytes);
    EXPECT_TRUE(late.Refresh());
    EXPECT_EQ(late.LastChange(), FileChange::Rewritten);
    EXPECT_EQ(ReadAll(late), expected);
  }
}

// A replacement that is not a recording of the form the name claims is
// said so; one that cannot be opened leaves the old file shown.
TEST(ChangedFile, AReplacementThatCannotBeShownSaysWhy) {
  if (!testing_support::kOpenRecordingsCanBeReplaced) GTEST_SKIP() << testing_support::kOpenRecordingsStay;
  testing_support::ScratchDirectory scratch;
  const fs::path shown = scratch.Path() / LogName(format::lfRaw);
  const auto words = ScanWords(2000);
  WriteFile(shown, LogBytes(format::lfRaw, words));
  Recording recording(platform::DefaultEnv(), shown.string());

  WriteFile("text", LogBytes(format::lfClearAll, ScanWords(10)));
  fs::rename("text", shown);
  EXPECT_TRUE(recording.Refresh());
  EXPECT_EQ(recording.LastChange(), FileChange::Replaced);
  EXPECT_EQ(recording.WordCount(), 0u);
  EXPECT_NE(recording.Damage().find("holds the header of a Clear All log"), std::string::npos) << recording.Damage();
  EXPECT_FALSE(recording.Refresh());

  fs::remove(shown);
  fs::create_directory(shown);
  EXPECT_FALSE(recording.Refresh());
  EXPECT_NE(recording.Notice().find("replaced by one that cannot be read"), std::string::npos) << recording.Notice();
  EXPECT_NE(recording.Notice().find("not a regular file"), std::string::npos) << recording.Notice();

  fs::remove(shown);
  WriteFile(shown, LogBytes(format::lfRaw, words));
  EXPECT_TRUE(recording.Refresh());
  EXPECT_EQ(recording.Damage(), "");
  EXPECT_EQ(ReadAll(recording), DecodedAll(words));
}

INSTANTIATE_TEST_SUITE_P(Forms, ChangedForm, ::testing::ValuesIn(kAllForms), FormTestName);

}  // namespace
