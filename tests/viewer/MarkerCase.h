#pragma once

// A recording for the markers' tests, and what its measurements say, worked
// out here from its samples without the viewer's code: the same file and
// the same text for the shared code's tests and both faces' window tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/Calibration.h"
#include "viewer/common/PlotLayout.h"

namespace viewer_test {

// 4000 words of eight channels in turn, none invalid; named as the logger
// names a ±5V run at 1000 words per second (recording_test::LogName).
inline constexpr std::size_t kMarkerWords = 4000;
inline int MarkerCounts(std::uint64_t word) {
  const auto channel = static_cast<int>(word % 8);
  const auto scan = static_cast<int>(word / 8);
  return (channel - 4) * 3000 + (scan * 37 + channel * 11) % 501 - 250;
}
inline std::vector<std::uint32_t> MarkerWords() {
  std::vector<std::uint32_t> words;
  for (std::size_t w = 0; w < kMarkerWords; ++w) {
    words.push_back(static_cast<std::uint32_t>(w % 8) << 20 | static_cast<std::uint16_t>(MarkerCounts(w)));
  }
  return words;
}

// The view the operator sets, one sample per column from kMarkerFirst, and
// where the markers end: A clicked at kMarkerA, B at kMarkerB - 2 then
// moved two columns right with Ctrl+Right.
inline constexpr std::uint64_t kMarkerFirst = 1000;
inline constexpr std::uint64_t kMarkerA = 1100;
inline constexpr std::uint64_t kMarkerB = 1302;
inline constexpr std::uint64_t kMarkerBClicked = kMarkerB - 2;

// Channel c's sample nearest `word`: word - word % 8 + c or one scan either
// side, the earlier of two as near.
inline std::uint64_t NearestOf(std::uint64_t word, unsigned channel) {
  std::optional<std::uint64_t> best;
  for (std::int64_t scan = static_cast<std::int64_t>(word / 8) - 1; scan <= static_cast<std::int64_t>(word / 8) + 1;
       ++scan) {
    if (scan < 0) continue;
    const auto w = static_cast<std::uint64_t>(scan) * 8 + channel;
    const auto distance = [&](std::uint64_t x) { return x > word ? x - word : word - x; };
    if (!best || distance(w) < distance(*best)) best = w;
  }
  return *best;
}

// The measurements with both markers placed, in volts of ±5V.
inline std::string MarkerMeasurement(std::uint64_t a, std::uint64_t b) {
  const format::Calibration volts = *format::Calibration::ForRange(1);
  const auto seconds = [](std::uint64_t w) { return viewer::SignificantText(static_cast<double>(w) / 1000, 9) + " s"; };
  const double delta = (static_cast<double>(b) - static_cast<double>(a)) / 1000;
  std::string text = "A: sample " + std::to_string(a) + ", " + seconds(a) + "   B: sample " + std::to_string(b) +
                     ", " + seconds(b) + "   \u0394t = " + viewer::SignificantText(delta, 9) + " s   1/\u0394t = " +
                     viewer::SignificantText(1 / std::abs(delta), 6) + " Hz   figures of samples " +
                     std::to_string(std::min(a, b)) + " to " + std::to_string(std::max(a, b));
  for (unsigned c = 0; c < 8; ++c) {
    const int atA = MarkerCounts(NearestOf(a, c));
    const int atB = MarkerCounts(NearestOf(b, c));
    int low = 32767;
    int high = -32768;
    double sum = 0;
    double squares = 0;
    double count = 0;
    for (std::uint64_t w = std::min(a, b); w <= std::max(a, b); ++w) {
      if (w % 8 != c) continue;
      const int counts = MarkerCounts(w);
      low = std::min(low, counts);
      high = std::max(high, counts);
      sum += counts;
      squares += static_cast<double>(counts) * counts;
      ++count;
    }
    text += "\nCh " + std::to_string(c) + "   A " + volts.VoltsText(atA) + "   B " + volts.VoltsText(atB) +
            "   B-A " + volts.VoltsText(atB - atA) + "   min " + volts.VoltsText(low) + "   max " +
            volts.VoltsText(high) + "   p-p " + volts.VoltsText(high - low) + "   mean " +
            volts.VoltsText(sum / count) + "   RMS " + volts.VoltsText(std::sqrt(squares / count));
  }
  return text;
}

}  // namespace viewer_test
