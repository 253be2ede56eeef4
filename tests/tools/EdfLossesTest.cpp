#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EdfTestGrid.h"
#include "export/EdfExport.h"
#include "export/EdfLosses.h"
#include "export/EdfRecordDuration.h"
#include "export/EdfTal.h"

namespace {

using edf_testing::EdfFile;
using edf_testing::MemoryOutput;
using edf_testing::Tal;
using edf_testing::TestGrid;

std::vector<std::uint8_t> Exported(const TestGrid& grid, std::uint64_t blockScans = 1000) {
  MemoryOutput output;
  const auto sink = logconvert::MakeEdfExport(output, grid.Settings(), {});
  grid.Feed(*sink, blockScans);
  return output.Bytes;
}

// Every annotation but the records' time-keeping, in file order.
std::vector<Tal> AnnotationsOf(const EdfFile& file) {
  std::vector<Tal> all;
  for (const auto& record : file.Annotations) {
    for (std::size_t i = 1; i < record.size(); ++i) all.push_back(record[i]);
  }
  return all;
}

TestGrid GridWithEachLoss() {
  TestGrid grid;  // 3 channels at 1000 Hz, one 10 s record from +0.25 s
  grid.MissChannels(10, 1, 2);
  grid.MissChannels(20, 0, 0);
  grid.MissChannels(30, 2, 2);
  grid.MissChannels(31, 0, 1);
  grid.Invalid.push_back({45, 0x12345, 15});
  for (std::uint64_t word = 60; word < 97; ++word) grid.Invalid.push_back({word, 0x7FFFFFFF, 20});
  grid.Stray.push_back({100, 5, -7, 33});
  grid.Events = {{50, "halt: the disk is full"}};
  return grid;
}

TEST(EdfLossesTest, EachLossIsAnnotatedAtItsScansTime) {
  const EdfFile file(Exported(GridWithEachLoss()));
  struct Expected {
    const char* Onset;
    const char* Duration;
    const char* Text;
  };
  const Expected expected[] = {
      {"+0.26", "", "missing cells: 2 from scan 10, channel 1"},
      {"+0.27", "", "missing cell: scan 20, channel 0"},
      {"+0.28", "0.002", "missing cells: 3 from scan 30, channel 2"},
      {"+0.265", "", "invalid word 45: payload 0x00012345"},
      {"+0.27", "", "invalid words: 37 from word 60"},
      {"+0.283", "", "stray word 100: channel 5, -7 counts"},
      {"+0.3", "", "halt: the disk is full"},
      {"+0.35", "9.9", "padding: 9900 samples a channel after the end, at -32768"},
  };
  const auto annotations = AnnotationsOf(file);
  ASSERT_EQ(annotations.size(), std::size(expected));
  for (std::size_t i = 0; i < annotations.size(); ++i) {
    SCOPED_TRACE(expected[i].Text);
    EXPECT_EQ(annotations[i].Onset, expected[i].Onset);
    EXPECT_EQ(annotations[i].Duration, expected[i].Duration);
    EXPECT_EQ(annotations[i].Texts, std::vector<std::string>{expected[i].Text});
  }
}

TEST(EdfLossesTest, MissingCellsAndPaddingHoldTheDigitalMinimumAndSamplesTheirCounts) {
  const TestGrid grid = GridWithEachLoss();
  const EdfFile file(Exported(grid));
  ASSERT_EQ(file.Data.size(), grid.Channels);
  for (unsigned c = 0; c < grid.Channels; ++c) {
    ASSERT_EQ(file.Data[c].size(), 10000u);
    for (std::size_t scan = 0; scan < 10000; ++scan) {
      const bool sample = scan < grid.Scans && !grid.Missing(scan, c);
      ASSERT_EQ(file.Data[c][scan], sample ? grid.Counts(scan, c) : -32768) << "scan " << scan << " channel " << c;
    }
  }
  // A sample clipped at the minimum is there, and no annotation says so.
  EXPECT_EQ(grid.Counts(0, 0), -32768);
}

// How many losses of each kind the annotations count ("invalid words: 37
// from ...", "missing cell: ...").
std::map<std::string, std::uint64_t> CountedLosses(const std::vector<Tal>& annotations) {
  std::map<std::string, std::uint64_t> counted;
  for (const auto& tal : annotations) {
    const std::string& text = tal.Texts.at(0);
    for (const std::string kind : {"missing cell", "invalid word", "stray word"}) {
      if (text.rfind(kind + "s: ", 0) == 0) {
        counted[kind] += std::stoull(text.substr(kind.size() + 3));
      } else if (text.rfind(kind, 0) == 0) {
        ++counted[kind];
      }
    }
  }
  return counted;
}

TEST(EdfLossesTest, LossesPastTheRecordsRoomAreCoalescedNoneLeftOut) {
  TestGrid grid;
  grid.Channels = 8;
  grid.WordRate = 100000;  // 12500 Hz: records of 0.2 s, 2500 samples
  grid.Scans = 6000;
  // Only channel 0 from scan 100 on: 7 cells missing in every scan.
  for (std::uint64_t scan = 100; scan < grid.Scans; ++scan) grid.MissChannels(scan, 1, 7);
  // A long run of invalid words in one scan, then one in every scan.
  for (std::uint64_t word = 1000; word < 11000; ++word) grid.Invalid.push_back({word, 0, 50});
  for (std::uint64_t scan = 3000; scan < 4000; ++scan) grid.Invalid.push_back({20000 + 3 * scan, 0, scan});
  for (std::uint64_t scan = 2600; scan < 4600; scan += 2) grid.Stray.push_back({30000 + 5 * scan, 9, 1, scan});

  const EdfFile file(Exported(grid));
  ASSERT_EQ(file.Records, 3u);
  const auto annotations = AnnotationsOf(file);
  const auto counted = CountedLosses(annotations);
  EXPECT_EQ(counted.at("missing cell"), grid.MissingCells.size());
  EXPECT_EQ(counted.at("invalid word"), grid.Invalid.size());
  EXPECT_EQ(counted.at("stray word"), grid.Stray.size());
  // Record 0's: the run whole, the cells folded with their span.
  ASSERT_GE(file.Annotations[0].size(), 3u);
  EXPECT_EQ(file.Annotations[0][1].Texts[0], "missing cells: 16800 between scan 100, channel 1 and scan 2499, channel 7");
  EXPECT_EQ(file.Annotations[0][1].Onset, "+0.258");
  EXPECT_EQ(file.Annotations[0][1].Duration, "0.192");
  EXPECT_EQ(file.Annotations[0][2].Texts[0], "invalid words: 10000 from word 1000");
  // Record 1's invalid words, one a scan: folded.
  bool folded = false;
  for (const auto& tal : file.Annotations[1]) {
    folded |= tal.Texts[0] == "invalid words: 1000 between words 29000 and 31997";
  }
  EXPECT_TRUE(folded);
}

// The grid hands a block's words before its scans, so one word of the next
// record always waits as a record is written: what was written is dropped
// all the same, and the words held do not grow with the recording.
TEST(EdfLossesTest, WordsHeldDoNotGrowWithTheRecording) {
  const auto duration = logconvert::EdfRecordDuration::For(1000, 1, logconvert::EdfLosses::kRoom);
  const logconvert::EdfTimeline timeline{.Duration = &duration};
  logconvert::EdfLosses losses(1);
  std::vector<std::uint8_t> signal(logconvert::EdfLosses::kRoom);
  for (std::uint64_t scan = 1; scan <= 10000; ++scan) {
    losses.Invalid(2 * scan, 0, scan);  // apart: no run joins them
    logconvert::TalWriter tals(signal);
    losses.WriteUpTo(scan, timeline, signal.size(), tals);
    ASSERT_EQ(tals.Used() > 0, scan > 1) << "the word of scan " << scan - 1 << " is written with its record";
  }
  EXPECT_LE(losses.WordsHeld(), 4u);
}

// Several records of 8 and of 1 channel, cells missing on either side of a
// record's end and at the start.
TestGrid GridOfRecords(unsigned channels) {
  TestGrid grid;
  grid.Channels = channels;
  grid.WordRate = 12500.0 * channels;  // records of 0.2 s, 2500 samples
  grid.Scans = 6100;
  grid.MissChannels(0, 0, channels - 1);
  grid.MissChannels(2499, channels / 2, channels - 1);
  grid.MissChannels(2500, 0, channels / 2);
  grid.MissChannels(4000, 0, 0);
  grid.Invalid.push_back({9000, 0x55, 2499});
  return grid;
}

// The same grid gives the same bytes however it is cut into blocks, and on
// every system (the digests are the Linux build's).
TEST(EdfLossesTest, SameBytesWhateverTheBlocksAndTheSystem) {
  const struct {
    const char* Name;
    TestGrid Grid;
    std::uint64_t Digest;
  } cases[] = {
      {"each loss", GridWithEachLoss(), 8067753835540211390u},
      {"records of 8 channels", GridOfRecords(8), 17861906893233189238u},
      {"records of 1 channel", GridOfRecords(1), 12426274699163063920u},
  };
  for (const auto& c : cases) {
    for (const int blockScans : {1, 7, 1000, 4096}) {
      SCOPED_TRACE(std::string(c.Name) + ", blocks of " + std::to_string(blockScans));
      std::uint64_t digest = 14695981039346656037u;  // FNV-1a
      for (const std::uint8_t byte : Exported(c.Grid, static_cast<std::uint64_t>(blockScans))) digest = (digest ^ byte) * 1099511628211u;
      EXPECT_EQ(digest, c.Digest);
    }
  }
}

}  // namespace
