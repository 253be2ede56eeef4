/*
 * Exports made-up grids to EDF+ in memory, saves them as files, has one Python process read them
 * all with MNE, and compares what MNE printed, and the counts it gave back, with the grids. Each
 * grid is built twice from its case, once to export and once to judge, so it has to depend on the
 * case alone. Python answers with one block of lines a case, in argument order, and the second
 * loop takes the blocks in that same order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "EdfTestGrid.h"
#include "export/EdfExport.h"
#include "support/ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

using edf_testing::MemoryOutput;
using edf_testing::TestGrid;

// Reads each file with MNE and prints what it read; the volts go back to
// counts beside the file ("<file>.counts", int16 by channel), with how far
// the farthest lies from a whole count.
constexpr const char* kReader = R"(
import sys
import numpy as np
import mne
mne.set_log_level("ERROR")
args = sys.argv[1:]
for path, full_scale in zip(args[0::2], args[1::2]):
    raw = mne.io.read_raw_edf(path, preload=True)
    counts = raw.get_data() * 32768 / float(full_scale)
    whole = np.round(counts)
    whole.astype("<i2").tofile(path + ".counts")
    print("file", path)
    print("rate", repr(raw.info["sfreq"]))
    print("channels", " ".join(raw.ch_names))
    print("start", raw.info["meas_date"].strftime("%Y-%m-%d %H:%M:%S"))
    print("residual", repr(float(np.max(np.abs(counts - whole)))))
    for a in raw.annotations:
        print("annotation", repr(a["onset"]), repr(a["duration"]), a["description"], sep="\t")
)";

// The scan's width, and the index into format::kInputRanges that sets the full scale by which
// MNE's volts become counts again.
struct Case {
  unsigned Channels;
  std::uint32_t RangeIndex;
};

// Invalid words are added in rising scan order, which TestGrid::Feed needs: it walks them with one
// index and stops at the first that lies beyond the block.
TestGrid GridFor(const Case& c) {
  TestGrid grid;
  grid.Channels = c.Channels;
  grid.RangeIndex = c.RangeIndex;
  grid.WordRate = 1000.0 * c.Channels;  // 1000 Hz a channel: one 10 s record, padded
  grid.Scans = 1500;                    // two records, the second padded
  // The whole scan is missing, so the run's length is the channel count: 1 cell, 3 or 8. A run of
  // one is worded differently, which the expected list allows for.
  grid.MissChannels(10, 0, c.Channels - 1);
  if (c.Channels > 1) grid.MissChannels(1200, 1, c.Channels - 1);
  grid.Invalid.push_back({40, 0x2A, 13});
  // Consecutive words in one scan, joined into one annotation that gives their number; the lone
  // word 40 is annotated with its payload instead.
  for (std::uint64_t word = 50; word < 55; ++word) grid.Invalid.push_back({word, 0, 16});
  grid.Stray.push_back({70, 9, 123, 20});
  grid.Events = {{1400, "warning: the buffer was late"}};
  return grid;
}

TEST(EdfReadBackTest, MneReadsCountsRatesStartAndEveryLoss) {
  if (LOGGER_TESTS_ON_WINDOWS) GTEST_SKIP() << "MNE is Linux's";
  // Range indexes 0 to 6 once each, spread over scans of 1, 3 and 8 channels.
  const Case cases[] = {{1, 0}, {3, 1}, {8, 2}, {1, 3}, {3, 4}, {8, 5}, {3, 6}};
  testing_support::ScratchDirectory scratch;
  // With -c the script's own arguments follow its text, in pairs of file and full scale, as the
  // reader's two slices take them apart.
  std::vector<std::string> args{"/usr/bin/python3", "-c", kReader};
  std::vector<std::uint64_t> lengths;  // each case's samples a channel, padding included
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TestGrid grid = GridFor(cases[i]);
    MemoryOutput output;
    const auto sink = logconvert::MakeEdfExport(output, grid.Settings(), {});
    grid.Feed(*sink, 256);
    const std::string name = "case" + std::to_string(i) + ".edf";
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(output.Bytes.data()), static_cast<std::streamsize>(output.Bytes.size()));
    // Padding depends on the record length the export chose, so the length is read from the
    // exported file and not worked out here.
    lengths.push_back(edf_testing::EdfFile(output.Bytes).Data[0].size());
    args.push_back(name);
    args.push_back(std::to_string(format::kInputRanges[cases[i].RangeIndex].FullScaleVolts));
  }
  const auto outcome = testing_support::RunProgram(args, scratch.Path().string(), std::chrono::minutes(2));
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;

  std::istringstream lines(outcome.Out);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TestGrid grid = GridFor(cases[i]);
    SCOPED_TRACE("case " + std::to_string(i));
    std::string line;
    std::vector<std::string> annotations;
    std::string rate, channels, start, residual;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line, "file case" + std::to_string(i) + ".edf");
    // A block ends at the next line that starts with 'f'. That works because "file" is the one key
    // with that first letter.
    while (lines.peek() != 'f' && std::getline(lines, line)) {
      // Annotation lines are split by tabs and the others by a space. Cutting at the first of
      // either leaves an annotation's inner tabs in the value.
      const auto space = line.find_first_of(" \t");
      const std::string key = line.substr(0, space);
      const std::string value = line.substr(space + 1);
      if (key == "rate") rate = value;
      if (key == "channels") channels = value;
      if (key == "start") start = value;
      if (key == "residual") residual = value;
      if (key == "annotation") annotations.push_back(value);
    }
    EXPECT_NEAR(std::stod(rate), 1000.0, 1e-9);
    std::string names;
    for (unsigned c = 0; c < grid.Channels; ++c) names += (c ? " Ch" : "Ch") + std::to_string(c);
    EXPECT_EQ(channels, names);
    EXPECT_EQ(start, "2024-01-02 03:04:05");
    EXPECT_LT(std::stod(residual), 0.5);

    // Counts exact; missing cells and padding at -32768.
    std::ifstream countsFile(scratch.Path() / ("case" + std::to_string(i) + ".edf.counts"), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(countsFile), {}};
    const std::uint64_t length = lengths[i];
    ASSERT_EQ(bytes.size(), grid.Channels * length * 2);
    for (unsigned c = 0; c < grid.Channels; ++c) {
      for (std::uint64_t scan = 0; scan < length; ++scan) {
        // Channels follow one another whole, two bytes a sample: with 10000 samples, channel 1's
        // scan 10 is at byte 20020.
        const std::size_t at = (c * length + scan) * 2;
        const auto read = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
        const bool sample = scan < grid.Scans && !grid.Missing(scan, c);
        ASSERT_EQ(read, sample ? grid.Counts(scan, c) : -32768) << "scan " << scan << " channel " << c;
      }
    }

    // MNE's onsets are from the first sample (the start's fraction taken off).
    std::vector<std::string> expected{
        grid.Channels == 1 ? "0.01\t0.0\tmissing cell: scan 10, channel 0"
                           : "0.01\t0.0\tmissing cells: " + std::to_string(grid.Channels) + " from scan 10, channel 0",
        "0.013\t0.0\tinvalid word 40: payload 0x0000002A",
        "0.016\t0.0\tinvalid words: 5 from word 50",
        "0.02\t0.0\tstray word 70: channel 9, 123 counts",
        "1.2\t0.0\tmissing cells: " + std::to_string(grid.Channels - 1) + " from scan 1200, channel 1",
        "1.4\t0.0\twarning: the buffer was late",
        "1.5\t" + std::to_string((length - 1500) / 1000) + ".5\tpadding: " + std::to_string(length - 1500) +
            " samples a channel after the end, at -32768",
    };
    // A one-channel scan has no channel 1 to miss in scan 1200, so the entry at index 4 goes.
    if (grid.Channels == 1) expected.erase(expected.begin() + 4);
    EXPECT_EQ(annotations, expected);
  }
}

}  // namespace
