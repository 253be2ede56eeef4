// The scales in the operator's units: a lane's ticks in volts for every
// range, the unit changing with the step, and the time axis in clock time.
#include "viewer/common/ScaleWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "format/Calibration.h"
#include "viewer/common/PlotLayout.h"
#include "viewer/common/Readings.h"

namespace {

using namespace viewer;

TextMeasure FixedMeasure() {
  return TextMeasure{14, [](std::string_view text) { return 7 * static_cast<int>(text.size()); }};
}

std::vector<std::string> Texts(const CountsAxis& axis) {
  std::vector<std::string> texts;
  for (const Label& label : axis.Labels) texts.push_back(label.Text);
  return texts;
}

// A lane 300 rows high over `low` to `high` counts, its scale in volts of
// the range at `position`.
CountsAxis VoltsAxis(std::uint32_t position, double low, double high) {
  Lane lane;
  lane.Area = Box{100, 0, 400, 300};
  lane.Counts = CountsRange{low, high};
  return CountsTicks(lane, Box{0, 0, 96, 300}, FixedMeasure(), format::Calibration::ForRange(position));
}

// Each lane over the whole of the counts: a sixth of the range in volts,
// rounded up to 1, 2 or 5 (the line's height asks for less): 24 V / 6 = 4
// -> 5 V at ±12V, 10 / 6 -> 2 V at ±5V, 5 / 6 -> 1 V, 2.5 / 6 -> 0.5 V,
// 1.25 / 6 -> 0.5 V, 0.625 / 6 -> 0.2 V, 20 / 6 -> 5 V at ±10V (whose top,
// one count below 10 V, carries no tick).
TEST(VoltsTicks, EveryRangeOverItsWholeCounts) {
  const struct {
    std::uint32_t Position;
    double Step;
    std::vector<std::string> Labels;
  } cases[] = {
      {0, 5, {"10 V", "5 V", "0 V", "-5 V", "-10 V"}},
      {1, 2, {"4 V", "2 V", "0 V", "-2 V", "-4 V"}},
      {2, 1, {"2 V", "1 V", "0 V", "-1 V", "-2 V"}},
      {3, 0.5, {"1.0 V", "0.5 V", "0.0 V", "-0.5 V", "-1.0 V"}},
      {4, 0.5, {"0.5 V", "0.0 V", "-0.5 V"}},
      {5, 0.2, {"0.2 V", "0.0 V", "-0.2 V"}},
      {6, 5, {"5 V", "0 V", "-5 V", "-10 V"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("range " + std::to_string(c.Position));
    const CountsAxis axis = VoltsAxis(c.Position, -32768, 32767);
    EXPECT_EQ(Texts(axis), c.Labels);
    // Each tick at the counts its volts stand for, top to bottom.
    const double perCount = format::Calibration::ForRange(c.Position)->VoltsPerCount();
    ASSERT_EQ(axis.Ticks.size(), c.Labels.size());
    for (std::size_t i = 0; i < axis.Ticks.size(); ++i) {
      const double volts = axis.Ticks[i].Value * perCount;
      EXPECT_NEAR(volts / c.Step, std::round(volts / c.Step), 1e-9) << volts;
      if (i > 0) {
        EXPECT_NEAR(axis.Ticks[i - 1].Value * perCount - volts, c.Step, 1e-9);
      }
    }
  }
}

// A low lane (eight of them stacked) where a 1-2-5 step of volts that keeps
// the labels a line apart would leave one tick: the next step down, its
// labels left out where they would overlap, as counts get two or three.
TEST(VoltsTicks, ALowLaneKeepsMoreThanOneLabel) {
  Lane lane;
  lane.Area = Box{100, 0, 400, 55};
  lane.Counts = CountsRange{-26000, 26000};
  const Box band{0, 0, 96, 55};
  const CountsAxis volts = CountsTicks(lane, band, FixedMeasure(), format::Calibration::ForRange(1));
  EXPECT_GE(volts.Labels.size(), 2u) << ::testing::PrintToString(Texts(volts));
  EXPECT_EQ(Texts(volts).front(), "2 V");
  EXPECT_EQ(Texts(volts).back(), "-2 V");
  EXPECT_GE(CountsTicks(lane, band, FixedMeasure(), std::nullopt).Labels.size(), 2u);
}

// Zoomed in, the unit follows the step: V down to 0.1 V, mV down to
// 0.1 mV, µV below; V again while mV would need five digits.
TEST(VoltsTicks, TheUnitSwitchesWithTheStep) {
  const struct {
    std::uint32_t Position;
    double Low, High;
    std::vector<std::string> Labels;
  } cases[] = {
      // 2000 counts of 153 µV: 0.305 V / 6 = 51 mV -> 0.1 V.
      {1, -1000, 1000, {"0.1 V", "0.0 V", "-0.1 V"}},
      // 1000 counts: 25 mV -> 50 mV.
      {1, -500, 500, {"50 mV", "0 mV", "-50 mV"}},
      // 80 counts of 9.54 µV: 127 µV -> 0.2 mV.
      {5, -40, 40, {"0.2 mV", "0.0 mV", "-0.2 mV"}},
      // 8 counts: 12.7 µV -> 20 µV.
      {5, -4, 4, {"20 \u00B5V", "0 \u00B5V", "-20 \u00B5V"}},
      // 100 counts near 4.6 V: 2.5 mV -> 5 mV, in mV.
      {1, 30000, 30100, {"4590 mV", "4585 mV", "4580 mV"}},
      // 100 counts near 11 V: 6.1 mV -> 10 mV, but 11000 mV is five digits.
      {0, 30000, 30100, {"11.02 V", "11.01 V", "11.00 V", "10.99 V"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("range " + std::to_string(c.Position) + " counts " + std::to_string(c.Low));
    EXPECT_EQ(Texts(VoltsAxis(c.Position, c.Low, c.High)), c.Labels);
  }
  EXPECT_EQ(UnitOfStep(0.5, 0).Name, "V");
  EXPECT_EQ(UnitOfStep(0.1, 0).Name, "V");
  EXPECT_EQ(UnitOfStep(0.05, 0).Name, "mV");
  EXPECT_EQ(UnitOfStep(0.0001, 0).Name, "mV");
  EXPECT_EQ(UnitOfStep(0.00005, 0).Name, "\u00B5V");
  EXPECT_EQ(UnitOfStep(0.00005, 12).Name, "V");
  EXPECT_EQ(VoltsLabels({2.5, 2, 1.5}, 0.5), (std::vector<std::string>{"2.5 V", "2.0 V", "1.5 V"}));
  EXPECT_EQ(VoltsLabels({0.5, 0.25}, 0.05), (std::vector<std::string>{"500 mV", "250 mV"}));
  EXPECT_EQ(VoltsLabels({0.00025, 0.0002}, 0.00005), (std::vector<std::string>{"250 \u00B5V", "200 \u00B5V"}));
}

// A lane in volts has the room its widest label needs.
TEST(VoltsTicks, TheMarginMakesRoomForLabelsInVolts) {
  const Box bounds{0, 0, 800, 400};
  const Box counts = PlotAreaOf(bounds, PlotMode::Lanes, FixedMeasure(), false);
  const Box volts = PlotAreaOf(bounds, PlotMode::Lanes, FixedMeasure(), true);
  EXPECT_GE(volts.Left - counts.Left, 7 * static_cast<int>(kWidestVoltsLabel.size() - std::string("-65536").size()));
}

TEST(ClockLabels, TellTicksApartInTimeOfDay) {
  const format::LocalTime start{2024, 1, 2, 3, 4, 5};
  EXPECT_EQ(ClockLabels(start, {0, 0.25, 0.5}, 0.25),
            (std::vector<std::string>{"03:04:05.00", "03:04:05.25", "03:04:05.50"}));
  EXPECT_EQ(ClockLabels(start, {0, 0.2, 0.4}, 0.2),
            (std::vector<std::string>{"03:04:05.0", "03:04:05.2", "03:04:05.4"}));
  EXPECT_EQ(ClockLabels(start, {0, 60, 120}, 60), (std::vector<std::string>{"03:04:05", "03:05:05", "03:06:05"}));
  EXPECT_EQ(ClockLabels(start, {0.001, 0.002}, 0.001), (std::vector<std::string>{"03:04:05.001", "03:04:05.002"}));
  // Over midnight the date goes in front.
  const format::LocalTime late{2024, 1, 2, 23, 59, 58};
  EXPECT_EQ(ClockLabels(late, {0, 1, 2}, 1),
            (std::vector<std::string>{"2024-01-02 23:59:58", "2024-01-02 23:59:59", "2024-01-03 00:00:00"}));
}

// The time axis in clock time: its title, and its labels' times of day.
TEST(ClockLabels, TheTimeAxisTellsClockTimeWhenAsked) {
  PlotRequest request;
  request.Bounds = Box{0, 0, 800, 400};
  request.Channels = 0x01;
  request.Last = 10000;
  request.Rate = 1000;
  const auto texts = [&] {
    std::vector<std::string> labels;
    for (const Label& label : LayOutPlot(request, {}, FixedMeasure()).Labels) labels.push_back(label.Text);
    return labels;
  };
  const auto has = [](const std::vector<std::string>& labels, const std::string& text) {
    return std::find(labels.begin(), labels.end(), text) != labels.end();
  };
  EXPECT_TRUE(has(texts(), "time"));
  EXPECT_TRUE(has(texts(), "2 s"));
  request.Clock = format::LocalTime{2024, 1, 2, 3, 4, 5};
  const auto clock = texts();
  EXPECT_TRUE(has(clock, "clock"));
  EXPECT_FALSE(has(clock, "time"));
  // Ticks 2000 samples apart at 1000 a second: whole seconds from 03:04:05.
  EXPECT_TRUE(has(clock, "03:04:07")) << ::testing::PrintToString(clock);
  EXPECT_TRUE(has(clock, "03:04:09"));
  // Without a rate there is no time axis, clock or not.
  request.Rate.reset();
  EXPECT_FALSE(has(texts(), "clock"));
}

// The clock time of the readout and of the axis at rates down to the least
// a name may carry: told up to format::kClockSecondsLimit after the start,
// nothing past it (never a year that wrapped round).
TEST(ClockLabels, NoClockTimeIsToldPastTheClocksReach) {
  const format::LocalTime start{2024, 1, 2, 3, 4, 5};
  const format::LocalTime last{9999, 12, 31, 23, 59, 59};
  const struct {
    double Rate;
    format::LocalTime Start;
    std::uint64_t Word;   // under the pointer
    const char* Readout;  // its clock time
    std::uint64_t First;  // the samples the axis shows
    std::uint64_t Last;
    const char* Axis;  // the axis's clock labels, |-joined
  } cases[] = {
      {1000, start, 1500, "2024-01-02 03:04:06.500", 0, 10000, "clock|03:04:05|03:04:07|03:04:09|03:04:11|03:04:13"},
      {4.9406564584124654e-324, start, 0, "2024-01-02 03:04:05", 0, 1000, "clock|03:04:05"},
      {4.9406564584124654e-324, start, 1, "", 0, 1000, "clock|03:04:05"},
      {1e-300, last, 1, "", 0, 1000, "clock|23:59:59"},
      {1e-8, last, 1000, "13168-11-15 09:46:39", 0, 1600, "clock|9999-12-31 23:59:59|11584-06-08 16:53:19|13168-11-15 09:46:39"},
      {1e-8, last, 1001, "", 0, 1600, "clock|9999-12-31 23:59:59|11584-06-08 16:53:19|13168-11-15 09:46:39"},
      // A word a second: a hundred billion words is the reach.
      {1, start, 100000000000, "5192-11-16 12:50:45", 99999999000, 100000001000, "clock|12:34:05|12:42:25|12:50:45"},
      {1, start, 100000000001, "", 99999999000, 100000001000, "clock|12:34:05|12:42:25|12:50:45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Rate) + " Hz, word " + std::to_string(c.Word));
    EXPECT_EQ(ClockText(c.Word, c.Rate, c.Start), c.Readout);
    const PlotRequest request{.Bounds = Box{0, 0, 800, 400},
                              .Mode = PlotMode::Lanes,
                              .Channels = 0x01,
                              .First = c.First,
                              .Last = c.Last,
                              .Rate = c.Rate,
                              .Zoom = {},
                              .Volts = std::nullopt,
                              .Clock = c.Start};
    const PlotLayout layout = LayOutPlot(request, {}, FixedMeasure());
    std::string axis;
    for (const Label& label : layout.Labels) {
      if (label.Where.Top > layout.Area.Bottom() + 4) axis += (axis.empty() ? "" : "|") + label.Text;
    }
    EXPECT_EQ(axis, c.Axis);
  }
}

}  // namespace
