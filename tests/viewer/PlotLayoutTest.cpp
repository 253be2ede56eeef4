// Where a plot's parts go, without Qt: lanes stacked in channel order and
// tiling the plot, each lane's own scale, ticks whose labels are distinct
// whole counts, sample ticks on the columns of their samples, no label
// over another, and the operator's vertical zoom.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "viewer/common/PlotLayout.h"

namespace {

using namespace viewer;

// A font of 7-pixel characters, 14 rows to a line.
TextMeasure FixedMeasure() {
  return TextMeasure{14, [](std::string_view text) { return 7 * static_cast<int>(text.size()); }};
}

std::string Whole(double value) { return std::to_string(std::llround(value)); }

// Where a label's text lands: as wide as it measures, placed in its box as
// aligned there, a line high and centred.
Box TextExtent(const Label& label, const TextMeasure& measure) {
  const int width = measure.Width(label.Text);
  const Box& box = label.Where;
  const int left = label.Alignment == Align::Left    ? box.Left
                   : label.Alignment == Align::Right ? box.Right() - width + 1
                                                     : box.Left + (box.Width - width) / 2;
  return Box{left, box.Top + (box.Height - measure.LineHeight) / 2, width, measure.LineHeight};
}

bool Overlap(const Box& a, const Box& b) {
  return a.Left <= b.Right() && b.Left <= a.Right() && a.Top <= b.Bottom() && b.Top <= a.Bottom();
}

PlotRequest Request(int width, int height, PlotMode mode, std::uint8_t channels) {
  PlotRequest request;
  request.Bounds = Box{0, 0, width, height};
  request.Mode = mode;
  request.Channels = channels;
  request.First = 0;
  request.Last = 100000;
  request.Rate = 100000;
  return request;
}

ChannelExtents SomeExtents() {
  ChannelExtents extents;
  extents[0] = CountsExtent{-20000, 20000};
  extents[1] = CountsExtent{1200, 1800};
  extents[2] = CountsExtent{-8000, 8000};
  extents[3] = CountsExtent{100, 100};
  extents[4] = CountsExtent{-2000, 0};
  extents[5] = CountsExtent{-20050, -19950};
  extents[6] = CountsExtent{-20, 20};
  extents[7] = CountsExtent{-32768, 32767};
  return extents;
}

TEST(NiceStep, IsTheLeastOneTwoOrFiveTimesAPowerOfTenNotBelowWhatIsAsked) {
  const struct {
    double Least, Want;
  } cases[] = {{1, 1}, {1.01, 2}, {2, 2}, {2.5, 5}, {7, 10}, {10, 10}, {0.3, 0.5}, {0.0004, 0.0005},
               {2933, 5000}, {11468, 20000}, {0.1, 0.1}, {1e9, 1e9}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NiceStep(c.Least), c.Want) << c.Least;
}

// The counts axis of one lane, for ranges that once labelled themselves
// 101, 101, 100, 100, 99 (flat data), and tiny, large and negative ones.
TEST(CountsTicks, LabelsAreDistinctWholeCountsWithinTheLane) {
  const TextMeasure measure = FixedMeasure();
  const struct {
    const char* Name;
    CountsRange Range;
    int Height;
    std::vector<std::string> Want;  // empty: only the rules checked
  } cases[] = {
      {"flat data", FitCounts({CountsExtent{100, 100}}, 0x01), 400, {"101", "100", "99"}},
      {"flat at zero", FitCounts({CountsExtent{0, 0}}, 0x01), 400, {"1", "0", "-1"}},
      {"flat at the least count", FitCounts({CountsExtent{-32768, -32768}}, 0x01), 400, {"-32767", "-32768", "-32769"}},
      {"flat data, short lane", {99, 101}, 50, {"101", "100", "99"}},
      {"flat data, shorter lane", {99, 101}, 20, {"100"}},
      {"tiny", {99.5, 101.5}, 400, {"101", "100"}},
      {"tiny, between two counts", {-0.4, 1.6}, 60, {"1", "0"}},
      {"small", {94, 106}, 400, {"106", "104", "102", "100", "98", "96", "94"}},
      {"large", {-34406.75, 34405.75}, 400, {"20000", "0", "-20000"}},
      {"large, short lane", {-34406.75, 34405.75}, 50, {"20000", "0", "-20000"}},
      {"whole range, very short lane", {-34406.75, 34405.75}, 30, {"0"}},
      {"zoomed far out", {-65536, 65536}, 400, {"50000", "0", "-50000"}},
      {"negative", {-105, -95}, 400, {"-96", "-98", "-100", "-102", "-104"}},
      {"negative, far from zero", {-20055, -19945}, 55, {"-19950", "-20000", "-20050"}},
      {"noise", {-22, 22}, 55, {"20", "0", "-20"}},
      {"odd bounds", {-1234.5, 8765.4}, 300, {}},
      {"one pixel a count", {0, 299}, 300, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Lane lane;
    lane.Area = Box{100, 50, 500, c.Height};
    lane.Counts = c.Range;
    const Box band{0, 50 - 3, 90, c.Height + 6};
    const CountsAxis axis = CountsTicks(lane, band, measure);
    ASSERT_EQ(axis.Ticks.size(), axis.Labels.size());
    std::vector<std::string> texts;
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < axis.Ticks.size(); ++i) {
      const Tick& tick = axis.Ticks[i];
      const Label& label = axis.Labels[i];
      texts.push_back(label.Text);
      distinct.insert(label.Text);
      // A whole count within the range, on its row, labelled with itself.
      EXPECT_EQ(tick.Value, std::round(tick.Value));
      EXPECT_GE(tick.Value, c.Range.Low);
      EXPECT_LE(tick.Value, c.Range.High);
      EXPECT_EQ(label.Text, Whole(tick.Value));
      EXPECT_EQ(tick.Position, std::lround(lane.YOf(tick.Value)));
      EXPECT_TRUE(lane.Area.Contains(lane.Area.Left, tick.Position));
      // The label in the band, clear of the one above it.
      EXPECT_GE(label.Where.Top, band.Top);
      EXPECT_LE(label.Where.Bottom(), band.Bottom());
      if (i > 0) {
        EXPECT_GT(tick.Position, axis.Ticks[i - 1].Position);
        EXPECT_GT(label.Where.Top, axis.Labels[i - 1].Where.Bottom());
      }
    }
    EXPECT_EQ(distinct.size(), texts.size());
    EXPECT_FALSE(texts.empty());
    EXPECT_LE(texts.size(), 8u);
    if (!c.Want.empty()) {
      EXPECT_EQ(texts, c.Want);
    }
  }
}

TEST(DistinctLabels, TakeTheDecimalsTheirStepNeedsAndNoMore) {
  const struct {
    std::vector<double> Values;
    double Step;
    const char* Unit;
    std::vector<std::string> Want;
  } cases[] = {
      {{99, 100, 101}, 1, "", {"99", "100", "101"}},
      {{-20000, 0, 20000}, 20000, "", {"-20000", "0", "20000"}},
      {{0, 0.5, 1, 1.5}, 0.5, " s", {"0.0 s", "0.5 s", "1.0 s", "1.5 s"}},
      {{-0.5, 0, 0.5}, 0.5, "", {"-0.5", "0.0", "0.5"}},
      {{0.05, 0.1, 0.15}, 0.05, " s", {"0.05 s", "0.10 s", "0.15 s"}},
      // 5 samples at 3000 words per second: thirds of a millisecond.
      {{0, 5.0 / 3000, 10.0 / 3000, 15.0 / 3000}, 5.0 / 3000, " s", {"0.0000 s", "0.0017 s", "0.0033 s", "0.0050 s"}},
      // Two samples apart at 100000 words per second, 100 s in.
      {{100, 100.00002, 100.00004}, 0.00002, " s", {"100.00000 s", "100.00002 s", "100.00004 s"}},
      {{1e6, 2e6}, 1e6, " s", {"1000000 s", "2000000 s"}},
  };
  for (const auto& c : cases) EXPECT_EQ(DistinctLabels(c.Values, c.Step, c.Unit), c.Want);
}

// Lanes for the shown channels, top to bottom in channel order, the same
// height to a pixel, a gap between two, the marks' strip under the last;
// each row of the plot belongs to the lane it shows.
TEST(PlotLayout, LanesStackInChannelOrderAndTileThePlot) {
  const TextMeasure measure = FixedMeasure();
  const struct {
    int Width, Height;
    std::uint8_t Channels;
  } cases[] = {{850, 540, 0xFF}, {850, 540, 0b01010010}, {850, 540, 0x80}, {850, 540, 0x00}, {320, 200, 0xFF},
               {1920, 1100, 0b00000111}, {640, 480, 0b11111110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " channels " + std::to_string(c.Channels));
    const PlotLayout layout = LayOutPlot(Request(c.Width, c.Height, PlotMode::Lanes, c.Channels), SomeExtents(), measure);
    const Box& area = layout.Area;
    ASSERT_FALSE(area.Empty());
    EXPECT_EQ(area.Right(), c.Width - 1 - kRightMargin);
    EXPECT_EQ(area.Top, kTopMargin);
    EXPECT_EQ(area.Bottom(), c.Height - 1 - kBottomMargin);
    const auto lanes = std::max(1, std::popcount(c.Channels));
    ASSERT_EQ(layout.Lanes.size(), static_cast<std::size_t>(lanes));
    std::vector<unsigned> names;
    for (const Label& label : layout.Labels) {
      if (label.Channel) names.push_back(*label.Channel);
    }
    std::vector<unsigned> order;
    for (std::size_t i = 0; i < layout.Lanes.size(); ++i) {
      const Lane& lane = layout.Lanes[i];
      EXPECT_EQ(lane.Area.Left, area.Left);
      EXPECT_EQ(lane.Area.Width, area.Width);
      EXPECT_LE(std::abs(lane.Area.Height - layout.Lanes[0].Area.Height), 1);
      if (i == 0) {
        EXPECT_EQ(lane.Area.Top, area.Top);
      } else {
        EXPECT_EQ(lane.Area.Top, layout.Lanes[i - 1].Area.Bottom() + 1 + kLaneGap);
      }
      if (c.Channels == 0) {
        EXPECT_FALSE(lane.Channel);
        EXPECT_EQ(lane.Channels, 0);
        continue;
      }
      ASSERT_TRUE(lane.Channel);
      order.push_back(*lane.Channel);
      EXPECT_EQ(lane.Channels, 1u << *lane.Channel);
      // Every row of a lane is its own; the gap's rows go to the nearer lane.
      for (int y = lane.Area.Top; y <= lane.Area.Bottom(); ++y) EXPECT_EQ(layout.LaneAt(area.Left, y), i) << y;
      if (i > 0) {
        EXPECT_EQ(layout.LaneAt(area.Right(), lane.Area.Top - 1), i);
        EXPECT_EQ(layout.LaneAt(area.Right(), layout.Lanes[i - 1].Area.Bottom() + 1), i - 1);
      }
      // Its name beside it, left of the count labels.
      const auto name = std::find_if(layout.Labels.begin(), layout.Labels.end(),
                                     [&](const Label& label) { return label.Channel == lane.Channel; });
      ASSERT_NE(name, layout.Labels.end());
      EXPECT_EQ(name->Text, "Ch " + std::to_string(*lane.Channel));
      const int middle = name->Where.Top + name->Where.Height / 2;
      EXPECT_TRUE(middle >= lane.Area.Top && middle <= lane.Area.Bottom());
      EXPECT_LT(TextExtent(*name, measure).Right(), area.Left - measure.Width("-65536") - 4);
      EXPECT_GE(name->Where.Left, 0);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(names, order);
    // The strip under the lanes, the last rows of the plot.
    const Box& last = layout.Lanes.back().Area;
    EXPECT_EQ(layout.Marks.Left, area.Left);
    EXPECT_EQ(layout.Marks.Width, area.Width);
    EXPECT_EQ(layout.Marks.Bottom(), area.Bottom());
    EXPECT_EQ(layout.Marks.Height, kMarkHeight);
    EXPECT_GT(layout.Marks.Top, last.Bottom() + 1);
    for (int y = layout.Marks.Top; y <= layout.Marks.Bottom(); ++y) EXPECT_FALSE(layout.LaneAt(area.Left, y));
    EXPECT_FALSE(layout.LaneAt(area.Left - 1, area.Top));
    EXPECT_FALSE(layout.LaneAt(area.Right() + 1, area.Top));
  }
}

TEST(PlotLayout, OverlaidIsOnePlotWithTheMarginsItAlwaysHad) {
  const PlotLayout layout =
      LayOutPlot(Request(850, 540, PlotMode::Overlaid, 0b10110101), SomeExtents(), FixedMeasure());
  EXPECT_EQ(layout.Area, (Box{64, 10, 850 - 84, 540 - 52}));
  ASSERT_EQ(layout.Lanes.size(), 1u);
  EXPECT_EQ(layout.Lanes[0].Area, layout.Area);
  EXPECT_EQ(layout.Lanes[0].Channels, 0b10110101);
  EXPECT_FALSE(layout.Lanes[0].Channel);
  EXPECT_EQ(layout.Marks, (Box{64, layout.Area.Bottom() - kMarkHeight, 850 - 84, kMarkHeight}));
  for (const Label& label : layout.Labels) EXPECT_FALSE(label.Channel) << label.Text;
}

// Each lane's scale is its own channel's, fitted to it; one the operator
// set is held; overlaid, one scale fits every channel shown.
TEST(PlotLayout, EachLaneHasItsOwnScale) {
  const TextMeasure measure = FixedMeasure();
  const ChannelExtents extents = SomeExtents();
  PlotRequest request = Request(850, 540, PlotMode::Lanes, 0b00101001);
  request.Zoom.Lanes[5] = CountsRange{-30000, 30000};
  request.Zoom.Lanes[1] = CountsRange{0, 10};  // not shown: no lane
  const PlotLayout lanes = LayOutPlot(request, extents, measure);
  ASSERT_EQ(lanes.Lanes.size(), 3u);
  EXPECT_EQ(lanes.Lanes[0].Counts, FitCounts(extents, 0x01));
  EXPECT_FALSE(lanes.Lanes[0].Held);
  EXPECT_EQ(lanes.Lanes[1].Counts, (CountsRange{99, 101}));
  EXPECT_EQ(lanes.Lanes[2].Counts, (CountsRange{-30000, 30000}));
  EXPECT_TRUE(lanes.Lanes[2].Held);
  // A channel with no sample in the span shown.
  ChannelExtents none = extents;
  none[3].reset();
  EXPECT_EQ(LayOutPlot(request, none, measure).Lanes[1].Counts, CountsRange{});

  request.Mode = PlotMode::Overlaid;
  const PlotLayout overlaid = LayOutPlot(request, extents, measure);
  EXPECT_EQ(overlaid.Lanes[0].Counts, FitCounts(extents, 0b00101001));
  EXPECT_EQ(overlaid.Lanes[0].Counts, (CountsRange{-20050 - 2002.5, 20000 + 2002.5}));
  request.Zoom.Overlaid = CountsRange{-5, 5};
  EXPECT_EQ(LayOutPlot(request, extents, measure).Lanes[0].Counts, (CountsRange{-5, 5}));
}

TEST(VerticalZoom, ZoomsOneLaneAroundItsAnchorOrEveryLaneAroundItsMiddle) {
  const TextMeasure measure = FixedMeasure();
  const ChannelExtents extents = SomeExtents();
  const PlotRequest request = Request(850, 540, PlotMode::Lanes, 0b00101001);
  const PlotLayout layout = LayOutPlot(request, extents, measure);
  const CountsRange ch0 = layout.Lanes[0].Counts;  // -22000 .. 22000

  VerticalZoom zoom;
  EXPECT_EQ(zoom, VerticalZoom{});
  // The counts under the pointer stay where they are.
  ZoomLane(zoom, layout, 0, 2, 11000.0);
  ASSERT_TRUE(zoom.Lanes[0]);
  EXPECT_DOUBLE_EQ(zoom.Lanes[0]->High - zoom.Lanes[0]->Low, (ch0.High - ch0.Low) / 2);
  EXPECT_DOUBLE_EQ((11000 - zoom.Lanes[0]->Low) / (zoom.Lanes[0]->High - zoom.Lanes[0]->Low),
                   (11000 - ch0.Low) / (ch0.High - ch0.Low));
  for (unsigned c = 1; c < format::kChannels; ++c) EXPECT_FALSE(zoom.Lanes[c]) << c;
  EXPECT_FALSE(zoom.Overlaid);

  // Every lane around its middle, from the scale it shows (held or fitted).
  PlotRequest held = request;
  held.Zoom = zoom;
  ZoomAllLanes(zoom, LayOutPlot(held, extents, measure), 0.5);
  EXPECT_EQ(zoom.Lanes[0], (CountsRange{-16500, 27500}));
  EXPECT_EQ(zoom.Lanes[3], (CountsRange{98, 102}));
  EXPECT_EQ(zoom.Lanes[5], (CountsRange{-20110, -19890}));
  EXPECT_FALSE(zoom.Lanes[1]);

  // Overlaid, the one plot's scale.
  PlotRequest overlaid = request;
  overlaid.Mode = PlotMode::Overlaid;
  overlaid.Channels = 0x01;
  VerticalZoom other;
  ZoomLane(other, LayOutPlot(overlaid, extents, measure), 0, 4);
  EXPECT_EQ(other.Overlaid, (CountsRange{-5500, 5500}));
  EXPECT_FALSE(other.Lanes[0]);
  other.Clear();
  EXPECT_EQ(other, VerticalZoom{});
}

TEST(VerticalZoom, StaysWithinTwoCountsAndTheCountsLimits) {
  const struct {
    CountsRange Range;
    double Anchor, Factor;
    CountsRange Want;
  } cases[] = {
      {{99, 101}, 100, 10, {99, 101}},                    // no closer than two counts
      {{0, 100}, 100, 1000, {98, 100}},                   // the anchor stays at the top
      {{-32769, 32769}, 0, 0.1, {-65536, 65536}},         // no farther than the limits
      {{-20050, -19950}, -20000, 0.001, {-65536, 34464}},
      {{60000, 65000}, 65000, 0.5, {55000, 65000}},
      {{-65000, -60000}, -60000, 0.25, {-65536, -45536}},  // moved back within the limits
  };
  for (const auto& c : cases) EXPECT_EQ(ZoomCounts(c.Range, c.Anchor, c.Factor), c.Want) << c.Range.Low << ".." << c.Range.High;
}

// Sample ticks fall on the column that holds their sample, as the view is
// decimated; labels are the sample numbers (and times), distinct, apart.
TEST(SampleAxis, TicksFallOnTheColumnsOfTheirSamplesWithLabelsApart) {
  const TextMeasure measure = FixedMeasure();
  const struct {
    std::uint64_t First, Last;
    std::optional<double> Rate;
    int Width;
  } cases[] = {{0, 10000, 1000, 850},       {0, 8, std::nullopt, 850},   {5, 13, 100000, 850},
               {123456789, 123457789, 100000, 850}, {0, std::uint64_t{1} << 40, 1e7, 850}, {0, 200000, 3000, 320},
               {999990, 1000010, 100000, 1920}, {0, 3, 2.5, 850}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.First) + ".." + std::to_string(c.Last) + " in " + std::to_string(c.Width));
    PlotRequest request = Request(c.Width, 540, PlotMode::Lanes, 0xFF);
    request.First = c.First;
    request.Last = c.Last;
    request.Rate = c.Rate;
    const PlotLayout layout = LayOutPlot(request, SomeExtents(), measure);
    const Box& area = layout.Area;
    const auto span = static_cast<double>(c.Last - c.First);
    ASSERT_FALSE(layout.SampleTicks.empty());
    std::vector<const Label*> below;  // the labels under the plot, in order
    for (const Label& label : layout.Labels) {
      if (label.Where.Top > area.Bottom() && label.Where.Left >= area.Left) below.push_back(&label);
    }
    ASSERT_EQ(below.size(), layout.SampleTicks.size() * (c.Rate ? 2 : 1));
    std::set<std::string> samples;
    std::set<std::string> times;
    for (std::size_t i = 0; i < layout.SampleTicks.size(); ++i) {
      const Tick& tick = layout.SampleTicks[i];
      EXPECT_GE(tick.Value, static_cast<double>(c.First));
      EXPECT_LT(tick.Value, static_cast<double>(c.Last));
      EXPECT_EQ(tick.Value, std::round(tick.Value));
      EXPECT_EQ(tick.Position, area.Left + static_cast<int>(std::floor((tick.Value - static_cast<double>(c.First)) *
                                                                        area.Width / span)));
      EXPECT_LE(tick.Position, area.Right());
      const Label& sample = *below[i * (c.Rate ? 2 : 1)];
      EXPECT_EQ(sample.Text, std::to_string(static_cast<std::uint64_t>(tick.Value)));
      samples.insert(sample.Text);
      if (c.Rate) {
        const Label& time = *below[i * 2 + 1];
        EXPECT_TRUE(time.Text.ends_with(" s")) << time.Text;
        EXPECT_NEAR(std::stod(time.Text), tick.Value / *c.Rate, span / *c.Rate / 10) << time.Text;
        times.insert(time.Text);
      }
      if (i > 0) {
        EXPECT_GT(tick.Position, layout.SampleTicks[i - 1].Position);
        EXPECT_LT(TextExtent(*below[(i - 1) * (c.Rate ? 2 : 1)], measure).Right(), TextExtent(sample, measure).Left);
      }
      EXPECT_LE(TextExtent(sample, measure).Right(), layout.Bounds.Right());
    }
    EXPECT_EQ(samples.size(), layout.SampleTicks.size());
    if (c.Rate) {
      EXPECT_EQ(times.size(), layout.SampleTicks.size());
    }
  }
}

// Whatever the plot shows, no text is written over another.
TEST(PlotLayout, NoLabelOverlapsAnother) {
  const TextMeasure measure = FixedMeasure();
  ChannelExtents flat;
  for (auto& extent : flat) extent = CountsExtent{100, 100};
  for (const PlotMode mode : {PlotMode::Lanes, PlotMode::Overlaid}) {
    for (const std::uint8_t channels : {std::uint8_t{0xFF}, std::uint8_t{0x01}, std::uint8_t{0b10010010}, std::uint8_t{0x00}}) {
      for (const auto& size : {std::pair{850, 540}, std::pair{320, 200}, std::pair{1920, 1100}, std::pair{850, 300}}) {
        for (const ChannelExtents& extents : {SomeExtents(), flat, ChannelExtents{}}) {
          PlotRequest request = Request(size.first, size.second, mode, channels);
          const PlotLayout layout = LayOutPlot(request, extents, measure);
          for (std::size_t i = 0; i < layout.Labels.size(); ++i) {
            for (std::size_t j = i + 1; j < layout.Labels.size(); ++j) {
              ASSERT_FALSE(Overlap(TextExtent(layout.Labels[i], measure), TextExtent(layout.Labels[j], measure)))
                  << layout.Labels[i].Text << " and " << layout.Labels[j].Text << " in " << size.first << "x"
                  << size.second << " channels " << static_cast<int>(channels) << " mode "
                  << static_cast<int>(mode);
            }
          }
        }
      }
    }
  }
}

}  // namespace
