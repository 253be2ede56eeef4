// The board's word rate measured from the record's progress lines, on
// synthetic runs of known rates: exact arrivals, arrivals with jitter
// (a fixed seed), buffers seen by many lines at low rates, and runs too
// short to measure.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recording/RateEstimate.h"
#include "recording/RunRecord.h"

namespace {

using recording::MeasureRate;
using recording::RunProgress;

constexpr std::uint64_t kBufferWords = 7680;

// A number in [0, 1) of its own for each buffer, the same whichever line
// names it (splitmix64).
double Noise(std::uint64_t buffer) {
  std::uint64_t z = buffer + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 9007199254740992.0;
}

RunProgress Line(double mono, std::optional<double> lastBuffer, std::uint64_t words) {
  RunProgress line;
  line.At.Mono = mono;
  line.LastBufferMono = lastBuffer;
  line.WordsAtLastBuffer = words;
  line.WordsHanded = line.WordsWritten = line.WordsDurable = words;
  return line;
}

// One line a second for `seconds` s of a board running `ppm` off
// `nominal`: each names the last buffer filled by then, handed over up to
// `jitter` s late.
std::vector<RunProgress> SyntheticRun(double nominal, double ppm, int seconds, double jitter) {
  const double rate = nominal * (1 + ppm * 1e-6);
  std::vector<RunProgress> lines;
  for (int s = 1; s <= seconds; ++s) {
    const auto buffers = static_cast<std::uint64_t>(std::floor(s * rate / static_cast<double>(kBufferWords)));
    if (buffers == 0) {
      lines.push_back(Line(s, std::nullopt, 0));
      continue;
    }
    const std::uint64_t words = buffers * kBufferWords;
    lines.push_back(Line(s, static_cast<double>(words) / rate + jitter * Noise(buffers), words));
  }
  return lines;
}

TEST(RateEstimate, KnownRatesAreMeasured) {
  const struct {
    const char* What;
    double Nominal;
    double Ppm;
    int Seconds;
    double Jitter;
  } cases[] = {
      {"nominal", 1e6, 0, 60, 0},
      {"200 ppm fast", 1e6, 200, 60, 0},
      {"1000 ppm slow", 1e6, -1000, 60, 0},
      {"nominal, jitter", 1e6, 0, 60, 0.002},
      {"200 ppm fast, jitter", 1e6, 200, 60, 0.002},
      {"1000 ppm slow, jitter", 1e6, -1000, 60, 0.002},
      {"100 words/s, a buffer every 76.8 s, 200 ppm fast, jitter", 100, 200, 1600, 0.002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<RunProgress> lines = SyntheticRun(c.Nominal, c.Ppm, c.Seconds, c.Jitter);
    const auto rate = MeasureRate(lines, c.Nominal);
    ASSERT_TRUE(rate);
    if (c.Jitter == 0) {
      EXPECT_NEAR(rate->Ppm, c.Ppm, 1e-3);
      EXPECT_LT(rate->PpmUncertainty, 1e-3);
      continue;
    }
    // Lateness uniform over the jitter: a standard deviation of jitter /
    // sqrt(12), over points spread evenly across the run.
    const double expected = c.Jitter / rate->Seconds / std::sqrt(static_cast<double>(rate->Points)) * 1e6;
    EXPECT_GT(rate->PpmUncertainty, expected / 2);
    EXPECT_LT(rate->PpmUncertainty, expected * 2);
    EXPECT_NEAR(rate->Ppm, c.Ppm, 4 * rate->PpmUncertainty);
    EXPECT_NEAR(rate->WordsPerSecond, c.Nominal * (1 + c.Ppm * 1e-6), c.Nominal * 4 * rate->PpmUncertainty * 1e-6);
  }
}

TEST(RateEstimate, LinesThatSeeNoNewBufferAddNothing) {
  const std::vector<RunProgress> lines = SyntheticRun(1e6, 200, 30, 0.002);
  std::vector<RunProgress> repeated = {Line(0.5, std::nullopt, 0), Line(0.9, std::nullopt, 0)};
  for (const RunProgress& line : lines) {
    for (int i = 0; i < 3; ++i) repeated.push_back(line);
  }
  const auto once = MeasureRate(lines, 1e6);
  const auto thrice = MeasureRate(repeated, 1e6);
  ASSERT_TRUE(once && thrice);
  EXPECT_EQ(thrice->Points, 30u);
  EXPECT_EQ(thrice->Ppm, once->Ppm);
  EXPECT_EQ(thrice->PpmUncertainty, once->PpmUncertainty);
}

TEST(RateEstimate, ShortRunsMeasureNothing) {
  // Ten buffers, `span` s from the first to the last.
  const auto buffers = [](std::size_t count, double span) {
    std::vector<RunProgress> lines;
    for (std::size_t i = 0; i < count; ++i) {
      const double mono = 1 + span * static_cast<double>(i) / static_cast<double>(count - 1);
      lines.push_back(Line(mono + 0.5, mono, (i + 1) * kBufferWords));
    }
    return lines;
  };
  const double rate = kBufferWords * 9 / 10.0;
  EXPECT_FALSE(MeasureRate(buffers(10, 9.9), rate)) << "under 10 s";
  EXPECT_FALSE(MeasureRate(buffers(9, 60), rate)) << "9 buffers";
  EXPECT_FALSE(MeasureRate({}, rate));
  ASSERT_TRUE(MeasureRate(buffers(10, 10), rate)) << "10 buffers over 10 s";
  EXPECT_EQ(MeasureRate(buffers(10, 10), rate)->Points, 10u);
  EXPECT_EQ(MeasureRate(buffers(10, 10), rate)->Seconds, 10);
  // At 100 words/s a buffer comes every 76.8 s: 11 minutes hold 8.
  EXPECT_FALSE(MeasureRate(SyntheticRun(100, 0, 660, 0), 100));
  EXPECT_FALSE(MeasureRate(buffers(10, 10), 0)) << "no nominal rate";
}

}  // namespace
