// logconvert's HDF5, EDF+ and WAV exports of crafted Raw recordings, read
// back by the analysis tools' own readers (Debian's h5py, MNE, soundfile
// and sox) and compared with a grid worked out from the Raw words by
// export_readers.py, independently of logconvert's gridder: counts exact,
// volts within half a count, rates, start, every loss marked where the
// form can mark it and counted on standard error where it cannot; the
// HDF5 file's scans equal to --check's, in text and JSON.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "LogconvertFixture.h"
#include "format/Calibration.h"
#include "recording/RecordLines.h"

namespace logconvert_testing {
namespace {

namespace rec = format::record;

constexpr const char* kPython = "/usr/bin/python3";
constexpr std::uint64_t kScans = 1500;  // two EDF+ records at 1000 Hz a channel

struct Recording {
  unsigned W;
  const char* Rate;  // words per second, as the name writes it
  unsigned Range;
  bool Differential = false;
  bool Damaged = false;  // invalid words, breaks, a stray channel, a first scan begun late
  bool CutScan = false;  // the last scan ends before its last channel
  bool CutWord = false;  // and a partial word after it
  bool Record = false;   // a run record beside it, its start with an offset
};

std::string BaseName(const Recording& r) {
  return "20240102_030405 " + std::string(r.Rate) + " Hz @ " + std::to_string(r.Range) + (r.Differential ? "D" : "");
}

std::uint32_t Word(unsigned channel, std::uint64_t scan) {
  // Both ends of the counts turn up: scan 0's channel 0 at -32768, scan 5's at 32767.
  const auto counts = scan == 5 && channel == 0 ? 32767 : static_cast<int>((scan * 7919 + channel * 4099) % 65536) - 32768;
  return (channel << 20) | (1u << 16) | static_cast<std::uint16_t>(counts);
}

std::vector<std::uint8_t> RawOf(const Recording& r) {
  std::vector<std::uint32_t> words;
  const unsigned W = r.W;
  for (std::uint64_t scan = 0; scan < kScans; ++scan) {
    for (unsigned c = 0; c < W; ++c) {
      if (r.CutScan && scan + 1 == kScans && c + 1 == W) break;
      if (r.Damaged) {
        if (scan == 0 && c == 0 && W > 1) continue;                  // begun late
        if (scan == 700 && c > 0 && c + 1 < W) continue;             // a break within a scan
        if ((scan == 900 && c + 1 == W) || (scan == 901 && c == 0)) {  // one across two scans
          if (W > 1) continue;
        }
        if (scan == 13 && c == 0) words.push_back(0x8000002Au);
        if (scan == 16 && c + 1 == W) {
          for (std::uint32_t i = 0; i < 5; ++i) words.push_back(0x80000000u | (i << 8));
        }
      }
      words.push_back(Word(c, scan));
      if (r.Damaged && W < 8 && scan == 20 && c == 0) words.push_back(Word(W, 123));   // stray
      if (r.Damaged && W < 7 && scan == 1200 && c + 1 == W) words.push_back(Word(7, 1));
    }
  }
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t w : words) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  }
  if (r.CutWord) bytes.insert(bytes.end(), {0x01, 0x00});
  return bytes;
}

std::string RecordOf(const Recording& r, const std::string& logFile, std::uint64_t words) {
  return recording_test::StartText(logFile)
             .Number(rec::kChannelsTyped, r.W)
             .Number(rec::kScanChannels, r.W)
             .Number(rec::kRangeIndex, r.Range)
             .Text(rec::kRange, format::kInputRanges[r.Range].Label)
             .Number(rec::kFullScaleVolts, format::kInputRanges[r.Range].FullScaleVolts)
             .Set(rec::kDifferential, r.Differential ? "true" : "false")
             .Text(rec::kRateTyped, r.Rate)
             .Number(rec::kWordRate, std::stod(r.Rate))
             .Line() +
         recording_test::EndText(2, words).Line();
}

// What export_readers.py worked out from the Raw words.
struct Grid {
  std::uint64_t Scans = 0, Missing = 0, AtEnd = 0, Invalid = 0, Stray = 0;
};

std::string Underscored(std::string text) {
  for (char& c : text) c = c == ' ' ? '_' : c;
  return text;
}

std::uint64_t CheckScans(const std::string& report) {
  const std::size_t at = report.find("\nScans:     ");
  return at == std::string::npos ? 0 : std::stoull(report.substr(at + 12));
}

TEST_F(LogconvertTest, ExportsReadBackByTheToolsEqualTheRawWordsOnTheGrid) {
  const Recording recordings[] = {
      {.W = 1, .Rate = "1000", .Range = 0},
      {.W = 1, .Rate = "1001", .Range = 1, .Damaged = true, .CutWord = true},
      {.W = 3, .Rate = "3000", .Range = 2, .Damaged = true, .CutScan = true},
      {.W = 3, .Rate = "3001.5", .Range = 3, .Differential = true, .Damaged = true, .CutScan = true, .CutWord = true},
      {.W = 8, .Rate = "8000", .Range = 4, .Damaged = true},
      {.W = 8, .Rate = "8008", .Range = 5, .Damaged = true, .CutScan = true, .Record = true},
      {.W = 3, .Rate = "3003", .Range = 6, .Differential = true, .Damaged = true, .Record = true},
  };
  std::string cases;
  std::map<std::string, Outcome> wavRuns;
  for (const Recording& r : recordings) {
    const std::string base = BaseName(r);
    SCOPED_TRACE(base);
    const std::vector<std::uint8_t> raw = RawOf(r);
    WriteFile(base + " Raw.bin", raw);
    if (r.Record) WriteFile(base + " Raw.bin" + std::string(rec::kSuffix), RecordOf(r, base + " Raw.bin", raw.size() / 4));
    cases += base + "\t" + std::to_string(r.W) + "\t" + r.Rate + "\t" + std::to_string(r.Range) + "\t" +
             (r.Record ? "2024-01-02T03:04:05.123456+01:00" : "2024-01-02T03:04:05") + "\t2024-01-02 03:04:05\n";
    for (const char* form : {"hdf5", "edf"}) {
      const Outcome run = Run({"-f", form, base + " Raw.bin"});
      EXPECT_EQ(run.ExitCode, r.CutWord ? 3 : 0) << form << ": " << run.Err;
    }
    wavRuns[Underscored(base)] = Run({"-f", "wav", base + " Raw.bin"});
  }
  WriteFile("cases.txt", cases);

  std::map<std::string, Grid> grids;
  std::map<std::string, std::uint64_t> hdf5Scans;
  for (const char* form : {"hdf5", "edf", "wav"}) {
    SCOPED_TRACE(form);
    const Outcome read =
        testing_support::RunProgram({kPython, EXPORT_READERS_SCRIPT, form, "cases.txt"}, Utf8Name(dir_), kHangGuard);
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    std::istringstream lines(read.Out);
    std::string differences;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string key, name;
      fields >> key >> name;
      if (key == "grid") {
        Grid& g = grids[name];
        fields >> g.Scans >> g.Missing >> g.AtEnd >> g.Invalid >> g.Stray;
      } else if (key == "scans") {
        fields >> hdf5Scans[name];
      } else {
        differences += line + "\n";
      }
    }
    EXPECT_EQ(differences, "");
  }

  ASSERT_EQ(grids.size(), std::size(recordings));
  for (const Recording& r : recordings) {
    const std::string base = BaseName(r);
    SCOPED_TRACE(base);
    const Grid& grid = grids[Underscored(base)];
    if (r.Damaged) {
      EXPECT_GT(grid.Invalid, 0u);
      EXPECT_EQ(grid.Stray > 0, r.W < 8);
      EXPECT_EQ(grid.Missing > 0, r.W > 1);
    }
    EXPECT_EQ(grid.AtEnd > 0, r.CutScan);

    // The file's scans are the check's, in text and in JSON.
    EXPECT_EQ(hdf5Scans[Underscored(base)], grid.Scans);
    EXPECT_EQ(CheckScans(Run({"--check", base + " Raw.bin"}).Out), grid.Scans);
    const Outcome json = Run({"--check", "--json", base + " Raw.bin"});
    EXPECT_EQ(JsonReader::Read(json.Out)["scans"].Number(), static_cast<double>(grid.Scans)) << json.Out;

    // The WAV cannot mark a gap: its missing cells are counted, with exit 3;
    // the cells after the last word are no loss, their scan left out.
    const Outcome& wav = wavRuns[Underscored(base)];
    const std::uint64_t lost = grid.Missing - grid.AtEnd;
    EXPECT_EQ(wav.ExitCode, lost > 0 || r.CutWord ? 3 : 0) << wav.Err;
    if (lost > 0) {
      EXPECT_NE(wav.Err.find(": " + std::to_string(lost) + (lost == 1 ? " cell" : " cells") + " of the grid had no word"),
                std::string::npos)
          << wav.Err;
    }
    EXPECT_EQ(wav.Err.find("the last scan, cut short") != std::string::npos, r.CutScan) << wav.Err;
  }
}

}  // namespace
}  // namespace logconvert_testing
