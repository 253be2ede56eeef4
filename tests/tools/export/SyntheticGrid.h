#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "recording/ScanGrid.h"

namespace export_testing {

// A grid made up for a test, handed to a sink as the gridder hands one: in
// blocks of `BlockScans` scans, each loss before the block that holds its
// scan ends.
struct SyntheticGrid {
  recording::GridSettings Settings;
  std::uint64_t FirstScan = 0;
  std::uint64_t Scans = 0;
  std::set<std::pair<std::uint64_t, unsigned>> Missing;  // (scan, channel)
  std::vector<recording::InvalidWord> Invalid;
  std::vector<recording::StrayWord> Stray;
  std::size_t BlockScans = 1000;

  // Every count occurs, the extremes too, and neighbours differ.
  static std::int16_t CountsAt(std::uint64_t scan, unsigned channel) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(scan * 7919 + channel * 4099 + 32768));
  }
  bool IsMissing(std::uint64_t scan, unsigned channel) const { return Missing.contains({scan, channel}); }

  // The cells in scan order, as the file should hold them.
  std::vector<std::int16_t> Counts() const {
    std::vector<std::int16_t> cells;
    for (std::uint64_t i = 0; i < Scans; ++i) {
      for (unsigned c = 0; c < Settings.Channels; ++c) cells.push_back(IsMissing(i, c) ? 0 : CountsAt(i, c));
    }
    return cells;
  }
  std::vector<std::uint8_t> MissingCells() const {
    std::vector<std::uint8_t> cells;
    for (std::uint64_t i = 0; i < Scans; ++i) {
      for (unsigned c = 0; c < Settings.Channels; ++c) cells.push_back(IsMissing(i, c) ? 1 : 0);
    }
    return cells;
  }

  void FeedTo(recording::GridSink& sink) const {
    const unsigned w = Settings.Channels;
    std::vector<std::int16_t> counts;
    std::vector<std::uint8_t> missing;
    std::size_t invalid = 0;
    std::size_t stray = 0;
    for (std::uint64_t start = 0; start < Scans; start += BlockScans) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(BlockScans, Scans - start));
      counts.assign(n * w, 0);
      missing.assign(n * w, 0);
      for (std::size_t i = 0; i < n; ++i) {
        for (unsigned c = 0; c < w; ++c) {
          if (IsMissing(start + i, c)) {
            missing[i * w + c] = 1;
          } else {
            counts[i * w + c] = CountsAt(start + i, c);
          }
        }
      }
      const std::uint64_t end = FirstScan + start + n;
      while (invalid < Invalid.size() && Invalid[invalid].Scan < end) sink.Invalid(Invalid[invalid++]);
      while (stray < Stray.size() && Stray[stray].Scan < end) sink.Stray(Stray[stray++]);
      sink.Scans(FirstScan + start, n, counts, missing);
    }
    while (invalid < Invalid.size()) sink.Invalid(Invalid[invalid++]);
    while (stray < Stray.size()) sink.Stray(Stray[stray++]);
    sink.End({Scans, Missing.size(), Invalid.size(), Stray.size(), 0});
  }
};

}  // namespace export_testing
