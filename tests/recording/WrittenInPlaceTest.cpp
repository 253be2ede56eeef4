// A file written over in place at its own size, as dd conv=notrunc writes:
// seen by its modification time once a second look finds it so still, and
// read again from its start, so that the picture and the span statistics
// come from the new bytes only. A recording still being written, whose
// time moves before its size, is never taken for one.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "recording/Recording.h"
#include "recording/RecordingFiles.h"
#include "recording/SpanStatistics.h"
#include "support/FileTimesEnv.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/Decimation.h"

namespace {

namespace fs = std::filesystem;
using recording::FileChange;
using recording::Recording;
using namespace recording_test;

constexpr const char* kOverwritten = "The file was overwritten; reading it again from the start.";

// What the recording shows is what a fresh open of the file shows: the
// picture of all of it, and the figures of all of it (whole groups, from
// the index's sums).
void ExpectShownAsAFreshOpen(const Recording& shown, const std::string& path) {
  const Recording fresh(platform::DefaultEnv(), path);
  ASSERT_EQ(shown.WordCount(), fresh.WordCount());
  // Few columns, so that most blocks are drawn from the index alone.
  const viewer::DecimatedView now = viewer::Decimate(shown, 0, shown.WordCount(), 100);
  const viewer::DecimatedView whole = viewer::Decimate(fresh, 0, fresh.WordCount(), 100);
  EXPECT_EQ(now.Invalid, whole.Invalid);
  EXPECT_EQ(now.Channels, whole.Channels);
  const recording::SpanStatistics span = recording::StatisticsOf(shown, 0, shown.WordCount());
  const recording::SpanStatistics again = recording::StatisticsOf(fresh, 0, fresh.WordCount());
  EXPECT_EQ(span.Unread, 0u);
  for (unsigned c = 0; c < format::kChannels; ++c) {
    EXPECT_EQ(span.Channels[c].Count, again.Channels[c].Count) << "channel " << c;
    EXPECT_EQ(span.Channels[c].Min, again.Channels[c].Min) << "channel " << c;
    EXPECT_EQ(span.Channels[c].Max, again.Channels[c].Max) << "channel " << c;
    EXPECT_EQ(span.Channels[c].Rms, again.Channels[c].Rms) << "channel " << c;
  }
}

// A Raw file larger than a poll indexes at once, so that it is indexed
// again on the worker, a quarter of it written over: at its start and its
// end the bytes kept from the last read already tell, in its middle only
// the time does, at the second look. Once indexed, and while it still is.
TEST(WrittenInPlace, ARewriteAtTheSameSizeIsReadAgainAndNothingOldIsShown) {
  testing_support::ScratchDirectory scratch;
  const fs::path shown = scratch.Path() / LogName(format::lfRaw);
  const std::string bytes = LogBytes(format::lfRaw, ScanWords(Recording::kInlineGrowthBytes / 4 + 50000));
  const std::size_t quarter = bytes.size() / 16 * 4;
  const struct {
    const char* Name;
    std::uint64_t At;
    int SeenAtLook;
  } cases[] = {
      {"at its start", 0, 1},
      {"in its middle", bytes.size() / 16 * 6, 2},
      {"at its end", bytes.size() - quarter, 1},
  };
  for (const bool whileIndexing : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (whileIndexing ? ", while indexed" : ", once indexed"));
      WriteFile(shown, bytes);
      testing_support::FileTimesEnv env;
      Recording recording(env, shown.string(), Recording::Indexing::InBackground);
      ASSERT_TRUE(recording.IndexingNow());
      if (!whileIndexing) recording.WaitUntilIndexed();

      WriteOverInPlace(shown, c.At, quarter);
      env.Touch();
      for (int look = 1; look < c.SeenAtLook; ++look) {
        recording.Refresh();
        EXPECT_NE(recording.LastChange(), FileChange::Rewritten) << "look " << look;
        EXPECT_EQ(recording.Notice(), "");
      }
      EXPECT_TRUE(recording.Refresh());
      EXPECT_EQ(recording.LastChange(), FileChange::Rewritten);
      EXPECT_EQ(recording.Notice(), kOverwritten);
      EXPECT_TRUE(recording.IndexingNow()) << "not read again from the start";
      recording.WaitUntilIndexed();
      ExpectShownAsAFreshOpen(recording, shown.string());

      // Told once: the file as read again is left as it is.
      EXPECT_FALSE(recording.Refresh());
      EXPECT_FALSE(recording.Refresh());
      EXPECT_EQ(recording.LastChange(), FileChange::None);
    }
  }
}

// The writer's time moves a moment before its size: a look in between
// finds the size as read and the time moved, the next one the size grown.
// A writer held up in the middle of a write (a stalled disk) holds the
// file, and is waited for however many looks it takes. Only once the run
// has let go of the file is a write in place taken as one.
TEST(WrittenInPlace, ARecordingStillBeingWrittenIsNeverTakenForARewrite) {
  testing_support::ScratchDirectory scratch;
  const std::string name = LogName(format::lfRaw);
  const auto words = ScanWords(4000);
  const std::string bytes = LogBytes(format::lfRaw, words);
  const auto part = [&](std::size_t fromWord, std::size_t toWord) {
    return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4 * fromWord, 4 * (toWord - fromWord));
  };
  testing_support::FileTimesEnv env;
  const auto writer = env.CreateNew(name);
  ASSERT_NE(writer, nullptr);
  writer->Append(part(0, 1000));
  Recording recording(env, (scratch.Path() / name).string());
  ASSERT_EQ(recording.WordCount(), 1000u);

  std::size_t written = 1000;
  for (const int looksHeldUp : {1, 2, 5}) {
    SCOPED_TRACE(std::to_string(looksHeldUp) + " looks before the size moves");
    env.Touch();
    for (int look = 0; look < looksHeldUp; ++look) {
      EXPECT_FALSE(recording.Refresh());
      EXPECT_EQ(recording.LastChange(), FileChange::None);
    }
    writer->Append(part(written, written + 1000));
    written += 1000;
    EXPECT_TRUE(recording.Refresh());
    EXPECT_EQ(recording.LastChange(), FileChange::Grew);
    EXPECT_EQ(recording.WordCount(), written);
    EXPECT_EQ(recording.Notice(), "");
  }
  writer->Close();
  EXPECT_FALSE(recording.Refresh());

  // The run over, a write in place that the time alone tells.
  WriteOverInPlace(scratch.Path() / name, 4 * 2000, 4 * 500);
  env.Touch();
  EXPECT_FALSE(recording.Refresh());
  EXPECT_EQ(recording.LastChange(), FileChange::None);
  EXPECT_TRUE(recording.Refresh());
  EXPECT_EQ(recording.LastChange(), FileChange::Rewritten);
  EXPECT_EQ(recording.Notice(), kOverwritten);
  ExpectShownAsAFreshOpen(recording, (scratch.Path() / name).string());
}

}  // namespace
