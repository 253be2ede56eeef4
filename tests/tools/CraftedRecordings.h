#pragma once

// Raw recordings made up for the exports' tests, named as the logger names
// them so that rate and range come from the name: scans of 1 to 8
// channels, and, as asked, invalid words, breaks (within a scan and across
// two), a stray channel, a first scan begun late, a last scan cut short, a
// partial word at the end, and a run record beside the file whose start
// has its microseconds and its offset from UTC.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/Calibration.h"
#include "format/RunRecordFields.h"
#include "recording/RecordLines.h"

namespace logconvert_testing {

namespace crafted {

namespace rec = format::record;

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

inline std::string BaseName(const Recording& r) {
  return "20240102_030405 " + std::string(r.Rate) + " Hz @ " + std::to_string(r.Range) + (r.Differential ? "D" : "");
}

inline std::uint32_t Word(unsigned channel, std::uint64_t scan) {
  // Both ends of the counts turn up: scan 0's channel 0 at -32768, scan 5's
  // at 32767.
  const auto counts =
      scan == 5 && channel == 0 ? 32767 : static_cast<int>((scan * 7919 + channel * 4099) % 65536) - 32768;
  return (channel << 20) | (1u << 16) | static_cast<std::uint16_t>(counts);
}

inline std::vector<std::uint8_t> RawOf(const Recording& r) {
  std::vector<std::uint32_t> words;
  const unsigned W = r.W;
  for (std::uint64_t scan = 0; scan < kScans; ++scan) {
    for (unsigned c = 0; c < W; ++c) {
      if (r.CutScan && scan + 1 == kScans && c + 1 == W) break;
      if (r.Damaged) {
        if (scan == 0 && c == 0 && W > 1) continue;                    // begun late
        if (scan == 700 && c > 0 && c + 1 < W) continue;               // a break within a scan
        if ((scan == 900 && c + 1 == W) || (scan == 901 && c == 0)) {  // one across two scans
          if (W > 1) continue;
        }
        if (scan == 13 && c == 0) words.push_back(0x8000002Au);
        if (scan == 16 && c + 1 == W) {
          for (std::uint32_t i = 0; i < 5; ++i) words.push_back(0x80000000u | (i << 8));
        }
      }
      words.push_back(Word(c, scan));
      if (r.Damaged && W < 8 && scan == 20 && c == 0) words.push_back(Word(W, 123));  // stray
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

inline std::string RecordOf(const Recording& r, const std::string& logFile, std::uint64_t words) {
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

// The files of `r`, by name: the Raw file, and its run record if it has one.
inline std::vector<std::pair<std::string, std::string>> FilesOf(const Recording& r) {
  const std::string name = BaseName(r) + " Raw.bin";
  const std::vector<std::uint8_t> raw = RawOf(r);
  std::vector<std::pair<std::string, std::string>> files{{name, std::string(raw.begin(), raw.end())}};
  if (r.Record) files.emplace_back(name + std::string(rec::kSuffix), RecordOf(r, name, raw.size() / 4));
  return files;
}

// Every range once, each kind of loss in 1, 3 and 8 channels.
inline const Recording kRecordings[] = {
    {.W = 1, .Rate = "1000", .Range = 0},
    {.W = 1, .Rate = "1001", .Range = 1, .Damaged = true, .CutWord = true},
    {.W = 3, .Rate = "3000", .Range = 2, .Damaged = true, .CutScan = true},
    {.W = 3, .Rate = "3001.5", .Range = 3, .Differential = true, .Damaged = true, .CutScan = true, .CutWord = true},
    {.W = 8, .Rate = "8000", .Range = 4, .Damaged = true},
    {.W = 8, .Rate = "8008", .Range = 5, .Damaged = true, .CutScan = true, .Record = true},
    {.W = 3, .Rate = "3003", .Range = 6, .Differential = true, .Damaged = true, .Record = true},
};

}  // namespace crafted
}  // namespace logconvert_testing
