#pragma once

// Where everything of a plot goes, without Qt: the lanes' rectangles, each
// lane's vertical scale, the ticks and their labels, the strip of invalid
// words' marks, the colours. Qt's PlotPainter paints it; a native face can
// paint the same picture from the same layout.
//
// Pixels: a Box's Left and Top are its first column and row, Right() and
// Bottom() its last, as QRect's (a GDI RECT's right and bottom are one
// past them).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/Calibration.h"
#include "format/LogFileName.h"
#include "format/Sample.h"

namespace viewer {

struct DecimatedView;

struct Box {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width - 1; }
  int Bottom() const { return Top + Height - 1; }
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool Contains(int x, int y) const { return x >= Left && x <= Right() && y >= Top && y <= Bottom(); }

  friend bool operator==(const Box&, const Box&) = default;
};

struct Rgb {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The traces' colours, one per channel, told apart on a white ground.
Rgb ChannelRgb(unsigned channel);
inline constexpr Rgb kInvalidMarkRgb{220, 0, 0};
inline constexpr Rgb kGridRgb{225, 225, 225};
// Behind the columns whose samples are still being read.
inline constexpr Rgb kLoadingRgb{236, 238, 246};
inline constexpr Rgb kTextRgb{0, 0, 0};

// The counts shown from the bottom to the top of a lane.
struct CountsRange {
  double Low = -1;
  double High = 1;

  friend bool operator==(const CountsRange&, const CountsRange&) = default;
};

// The least and greatest counts of each channel in the span shown; none
// for a channel with no sample there.
struct CountsExtent {
  int Min = 0;
  int Max = 0;
};
using ChannelExtents = std::array<std::optional<CountsExtent>, format::kChannels>;

ChannelExtents ExtentsOf(const DecimatedView& view);

// The counts of the channels in `channels` (bit c: channel c), with a
// little room above and below: at least one count, so flat data sits in
// the middle of a range of two.
CountsRange FitCounts(const ChannelExtents& extents, std::uint8_t channels);

// How text comes out in the font the plot is painted with; until a face
// says, about a small system font's.
struct TextMeasure {
  int LineHeight = 14;
  std::function<int(std::string_view)> Width = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
};

enum class PlotMode {
  Lanes,     // one lane per channel, stacked, each with its own scale
  Overlaid,  // every channel's trace in one plot, one scale
};

// Vertical scales the operator set, held until the plot is fitted again:
// per channel in lanes, one for the overlaid plot. A lane without one is
// fitted to its data in the span shown.
struct VerticalZoom {
  std::array<std::optional<CountsRange>, format::kChannels> Lanes;
  std::optional<CountsRange> Overlaid;

  void Clear() { *this = VerticalZoom{}; }
  friend bool operator==(const VerticalZoom&, const VerticalZoom&) = default;
};

// A range zoomed by `factor` (above 1 closer) around `anchor` counts, which
// stays where it is; no closer than kLeastCountsSpan and kept within
// kCountsLimit either side of zero.
inline constexpr double kLeastCountsSpan = 2;
inline constexpr double kCountsLimit = 65536;
CountsRange ZoomCounts(const CountsRange& range, double anchor, double factor);

enum class Align { Left, Center, Right };

// A label: its text, the box it is written in and how it sits there, and
// the channel whose colour it takes (none: kTextRgb). Vertically centred.
struct Label {
  std::string Text;
  Box Where;
  Align Alignment = Align::Left;
  std::optional<unsigned> Channel;
};

// A tick: its value and where it falls (a row for counts, a column for
// samples). Every tick listed has its label in the layout's Labels.
struct Tick {
  double Value = 0;
  int Position = 0;
};

struct Lane {
  Box Area;                         // the traces' rectangle; its frame is its edge
  std::uint8_t Channels = 0;        // drawn here (bit c: channel c)
  std::optional<unsigned> Channel;  // in lanes, the lane's one channel
  CountsRange Counts;
  bool Held = false;                // Counts set by the operator, not fitted
  std::vector<Tick> CountTicks;     // rows, top to bottom

  // Where `counts` fall (High on the top row, Low on the bottom one), the
  // row they are drawn on, and the counts at a height.
  double YOf(double counts) const;
  int RowOf(double counts) const;
  double CountsAt(double y) const;
};

struct PlotRequest {
  Box Bounds;
  PlotMode Mode = PlotMode::Lanes;
  // Lanes for these channels in Lanes (none: one empty lane); the traces
  // drawn in the one lane of Overlaid.
  std::uint8_t Channels = 0xFF;
  // The samples shown, [First, Last), and the words per second when known.
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  std::optional<double> Rate;
  VerticalZoom Zoom;
  // The lanes' scales labelled in volts of this range; none: in counts.
  std::optional<format::Calibration> Volts;
  // The time axis labelled in clock time from this start (with Rate).
  std::optional<format::LocalTime> Clock;
};

struct PlotLayout {
  Box Bounds;
  PlotMode Mode = PlotMode::Lanes;
  // Everything between the margins: the lanes, the gaps between them and,
  // in lanes, the marks' strip under them. One pixel column per column of
  // the decimated view, Area.Width in all.
  Box Area;
  std::vector<Lane> Lanes;  // top to bottom, in channel order
  // Red marks go in this strip's columns (Area's) that hold invalid words.
  Box Marks;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  std::vector<Tick> SampleTicks;  // columns, left to right
  // Every text: the count ticks' labels, the samples' and times' labels,
  // the axis titles, the lanes' names.
  std::vector<Label> Labels;

  // The lane at a point of the area (a lane owns half the gap either side
  // of it); none outside the lanes.
  std::optional<std::size_t> LaneAt(int x, int y) const;
  // The sample at column `x` of the area (First at its left column).
  std::uint64_t SampleAt(double x) const;
};

// Margins and gaps, in pixels.
inline constexpr int kOverlaidLeftMargin = 64;
inline constexpr int kRightMargin = 20;
inline constexpr int kTopMargin = 10;
inline constexpr int kBottomMargin = 42;
inline constexpr int kLaneGap = 6;
inline constexpr int kMarkHeight = 6;

// Where the traces go in `bounds`, before any data is known: what the
// view is decimated to (one column per pixel); the margin wider for
// labels in volts.
Box PlotAreaOf(const Box& bounds, PlotMode mode, const TextMeasure& measure, bool volts = false);

// The whole layout: lanes, their scales (held in request.Zoom or fitted to
// `extents`), ticks and labels.
PlotLayout LayOutPlot(const PlotRequest& request, const ChannelExtents& extents, const TextMeasure& measure);

// The step of a scale's ticks: the least 1, 2 or 5 times a power of ten
// that is at least `least`.
double NiceStep(double least);
// The multiples of `step` in [low, high], ascending.
std::vector<double> TickValues(double low, double high, double step);

// The ticks of a lane's scale and their labels: multiples of a step of at
// least one count (the counts are whole), about six across the lane but at
// least a line apart; with `volts`, multiples of a step of volts instead,
// each at the counts it stands for, labelled in the step's unit
// (ScaleWords.h). Labels are right-aligned in `band`'s
// columns and kept within its rows (a lane's share of the gaps around it),
// moved in from its edges and left out where they would overlap.
struct CountsAxis {
  std::vector<Tick> Ticks;
  std::vector<Label> Labels;  // one per tick
};
CountsAxis CountsTicks(const Lane& lane, const Box& band, const TextMeasure& measure,
                       const std::optional<format::Calibration>& volts = std::nullopt);

// Labels for values `step` apart, with as few decimals as keep them all
// distinct and each within a tenth of a step of its value: times such as
// 0.0005 s and 0.001 s would be lost to rounding, and 1/3 ms steps shown
// as 0.002, 0.003, 0.005 mislead.
std::vector<std::string> DistinctLabels(const std::vector<double>& values, double step, std::string_view unit);
// `value` to `digits` significant digits, a point whatever the locale.
std::string SignificantText(double value, int digits);

// The vertical zoom the operator asks for, from the scales shown in `layout`:
// lane `lane` (its channel's, or the overlaid plot's) around `anchor`
// counts (its middle when none), or every lane around its middle.
void ZoomLane(VerticalZoom& zoom, const PlotLayout& layout, std::size_t lane, double factor,
              std::optional<double> anchor = std::nullopt);
void ZoomAllLanes(VerticalZoom& zoom, const PlotLayout& layout, double factor);

}  // namespace viewer
