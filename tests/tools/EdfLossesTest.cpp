#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EdfTestGrid.h"
#include "export/EdfExport.h"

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
    for (std::uint64_t scan = 0; scan < 10000; ++scan) {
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

// The same grid gives the same bytes however it is cut into blocks, and on
// every system (the digest is the Linux build's).
TEST(EdfLossesTest, SameBytesWhateverTheBlocksAndTheSystem) {
  const TestGrid grid = GridWithEachLoss();
  for (const int blockScans : {1, 7, 1000}) {
    SCOPED_TRACE(blockScans);
    std::uint64_t digest = 14695981039346656037u;  // FNV-1a
    for (const std::uint8_t byte : Exported(grid, static_cast<std::uint64_t>(blockScans))) digest = (digest ^ byte) * 1099511628211u;
    EXPECT_EQ(digest, 8067753835540211390u);
  }
}

}  // namespace
