// The numbers the viewer shows come out the same on every build, Linux's
// and both Windows ones: the expected text is written out here, once, and
// each build must print exactly it. The cases are ones where the last
// place of a double decides what is shown: a progress whose percentage an
// 80-bit intermediate would truncate one lower, powers of ten and zoom
// factors that system libraries' pow get a place off.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/PlotControl.h"
#include "viewer/common/PlotLayout.h"
#include "recording/Recording.h"
#include "viewer/common/ViewerSession.h"

namespace {

using namespace viewer;
using namespace recording_test;

// A font of 7-pixel characters, 14 rows to a line.
TextMeasure FixedMeasure() {
  return TextMeasure{14, [](std::string_view text) { return 7 * static_cast<int>(text.size()); }};
}

// A double's every place, for a failure's message: gtest shows six digits.
std::string Exact(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

std::string Joined(const std::vector<Label>& labels) {
  std::string text;
  for (const Label& label : labels) text += (text.empty() ? "" : "|") + label.Text;
  return text;
}

// A Raw file read whole, then grown by more than is indexed at once: the
// status right after the poll that found the growth shows what was read
// then, as a share of the new size, and the rate the name gives.
TEST(ViewerSession, ProgressAndRateShowTheSameOnEveryBuild) {
  const struct {
    const char* Rate;  // as the logger writes it into the name
    std::size_t ReadWords;
    std::size_t GrownWords;
    double Fraction;
    const char* Status;
  } cases[] = {
      // 53 and 59 in 100: x87's 80-bit quotient times 100 truncates to 52 and 58.
      {"100000.1", 1182483, 2231100, 0.53, "Raw   2231100 samples   100000.1 Hz   indexing 53%"},
      {"0,1", 1508984, 2557600, 0.59, "Raw   2557600 samples   0.1 Hz   indexing 59%"},
      {"1E-7", 100000, 1700000, 0.058823529411764705, "Raw   1700000 samples   1e-07 Hz   indexing 5%"},
      {"123456.789", 600000, 1800000, 0.3333333333333333, "Raw   1800000 samples   123456.789 Hz   indexing 33%"},
      {"3E15", 250000, 1400000, 0.17857142857142858, "Raw   1400000 samples   3e+15 Hz   indexing 17%"},
      // 29 in 100: the double 0.29 times 100 is 28.999999999999996 on every build.
      {"100000", 1160000, 4000000, 0.29, "Raw   4000000 samples   100000 Hz   indexing 29%"},
  };
  ASSERT_GT(cases[0].GrownWords - cases[0].ReadWords, Recording::kInlineGrowthBytes / 4);
  testing_support::ScratchDirectory scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rate);
    const std::string name = std::string("20240102_030405 ") + c.Rate + " Hz @ 1 Raw.bin";
    const std::string bytes = LogBytes(format::lfRaw, ScanWords(c.GrownWords));
    WriteFile(name, bytes.substr(0, 4 * c.ReadWords));
    ViewerSession session(platform::DefaultEnv());
    ASSERT_TRUE(session.Open((scratch.Path() / name).string())) << session.StatusText();
    ASSERT_TRUE(testing_support::PollUntil([&] { return !session.IndexingNow(); }, testing_support::kHangDeadline,
                                           [&] { session.IndexingTick(); }))
        << "the indexing never ended";
    ASSERT_EQ(session.Plot().Shown()->IndexedFraction(), 1.0);

    WriteFile(name, bytes.substr(4 * c.ReadWords), std::ios::app);
    session.Poll();
    ASSERT_TRUE(session.IndexingNow());
    EXPECT_EQ(session.Plot().Shown()->IndexedFraction(), c.Fraction) << Exact(session.Plot().Shown()->IndexedFraction());
    EXPECT_EQ(session.StatusText(), c.Status);
  }
}

// Scale steps at powers of ten (10^-3 from a system's pow is
// 0.0010000000000000002 on one of them), and the labels of whole plots:
// samples, times at the name's rate, counts.
TEST(PlotLayout, StepsAndLabelsComeOutTheSameOnEveryBuild) {
  const struct {
    double Least;
    double Step;
  } steps[] = {
      {0.0015, 0.002}, {4.2e-5, 5e-05}, {7e-7, 1e-06}, {3e-12, 5e-12},
      {123, 200}, {10922.5, 20000}, {2.5e-15, 5.000000000000001e-15},
  };
  for (const auto& c : steps) EXPECT_EQ(NiceStep(c.Least), c.Step) << c.Least << ": " << Exact(NiceStep(c.Least));

  const struct {
    double Rate;
    std::uint64_t First;
    std::uint64_t Last;
    CountsExtent Extent;
    const char* Labels;
  } plots[] = {
      {100000.1, 0, 100000, {-20000, 20000},
       "20000|10000|0|-10000|-20000|Ch 0|sample|time|"
       "0|0.0 s|20000|0.2 s|40000|0.4 s|60000|0.6 s|80000|0.8 s"},
      {0.1, 12345, 12999, {-7, 3},
       "4|2|0|-2|-4|-6|-8|Ch 0|sample|time|12400|124000 s|12600|126000 s|12800|128000 s"},
      {1e-7, 1000000, 1000320, {100, 100},
       "101|100|99|Ch 0|sample|time|1000000|10000000000000 s|1000100|10001000000000 s|"
       "1000200|10002000000000 s|1000300|10003000000000 s"},
      {123456.789, 987654321, 987954321, {-32768, 32767},
       "20000|0|-20000|Ch 0|sample|time|987700000|8000.4 s|987750000|8000.8 s|987800000|8001.2 s|"
       "987850000|8001.6 s|987900000|8002.0 s|987950000|8002.4 s"},
      {3e15, 17, 1017, {-1234, 8765},
       "8000|6000|4000|2000|0|Ch 0|sample|time|500|0.00000000000017 s|1000|0.00000000000033 s"},
  };
  for (const auto& c : plots) {
    SCOPED_TRACE(c.Rate);
    PlotRequest request;
    request.Bounds = Box{0, 0, 700, 300};
    request.Channels = 0x01;
    request.First = c.First;
    request.Last = c.Last;
    request.Rate = c.Rate;
    ChannelExtents extents;
    extents[0] = c.Extent;
    EXPECT_EQ(Joined(LayOutPlot(request, extents, FixedMeasure()).Labels), c.Labels);
  }
}

// The wheel zooms the counts by a power of the zoom step; its last place
// shows in the range the lanes are then held at.
TEST(PlotControl, WheelZoomComesOutTheSameOnEveryBuild) {
  testing_support::ScratchDirectory scratch;
  const std::string name = LogName(format::lfRaw);
  // Scans of 8 channels within -1000 to 1000 counts, so that zooming out
  // stays clear of the counts' limits.
  std::vector<std::uint32_t> words;
  for (std::uint32_t i = 0; i < 8000; ++i) {
    words.push_back((i % 8) << 20 | 0x10000u | static_cast<std::uint16_t>(static_cast<int>(i * 37 % 2001) - 1000));
  }
  WriteFile(name, LogBytes(format::lfRaw, words));
  const Recording recording(platform::DefaultEnv(), (scratch.Path() / name).string());
  const struct {
    int Steps;
    double Low;
    double High;
  } cases[] = {
      // The lane is fitted to -1100 to 1100. Past 22 steps a power of 1.25
      // is no longer exact in a double.
      {1, -880, 880}, {-1, -1375, 1375}, {3, -563.2, 563.2}, {-3, -2148.4375, 2148.4375},
      {-10, -10244.548320770264, 10244.548320770264}, {-16, -39079.85046680551, 39079.85046680551},
      {23, -6.493253913945763, 6.493253913945763},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Steps);
    PlotControl plot;
    plot.SetBounds(Box{0, 0, 700, 500});
    plot.SetMeasure(FixedMeasure());
    plot.SetRecording(&recording);
    plot.SetShownChannels(0x01);
    ASSERT_TRUE(plot.Wheel(c.Steps, Modifiers{true, true}, Point{300.5, 200.25}));
    ASSERT_TRUE(plot.CountsZoom().Lanes[0]);
    const CountsRange& held = *plot.CountsZoom().Lanes[0];
    EXPECT_EQ(held.Low, c.Low) << Exact(held.Low);
    EXPECT_EQ(held.High, c.High) << Exact(held.High);
  }
}

}  // namespace
