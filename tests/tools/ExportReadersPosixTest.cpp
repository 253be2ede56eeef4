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

#include "CraftedRecordings.h"
#include "JsonReader.h"
#include "LogconvertFixture.h"

namespace logconvert_testing {
namespace {

using crafted::BaseName;
using crafted::Recording;

constexpr const char* kPython = "/usr/bin/python3";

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
  const auto& recordings = crafted::kRecordings;
  std::string cases;
  std::map<std::string, Outcome> wavRuns;
  for (const Recording& r : recordings) {
    const std::string base = BaseName(r);
    SCOPED_TRACE(base);
    for (const auto& [name, bytes] : crafted::FilesOf(r)) WriteFile(name, bytes);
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
      EXPECT_NE(
          wav.Err.find(": " + std::to_string(lost) + (lost == 1 ? " cell" : " cells") + " of the grid had no word"),
          std::string::npos)
          << wav.Err;
    }
    EXPECT_EQ(wav.Err.find("the last scan, cut short") != std::string::npos, r.CutScan) << wav.Err;
  }
}

}  // namespace
}  // namespace logconvert_testing
