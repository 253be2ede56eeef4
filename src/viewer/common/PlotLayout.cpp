#include "viewer/common/PlotLayout.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <set>

#include "viewer/common/Decimation.h"
#include "viewer/common/ScaleWords.h"

namespace viewer {

namespace {

// About this many ticks across an axis, fewer where they would crowd.
constexpr double kWantedTicks = 6;
// Room between two labels of the sample axis, and the least left where one
// moved in from an edge comes near its neighbour.
constexpr int kSampleLabelRoom = 16;
constexpr int kLabelGap = 8;
// Count labels may sit a line apart, edge to edge: a line's leading keeps
// their digits apart, and a short lane gets two or three rather than one.
constexpr int kCountLabelRoom = 0;
// The lanes' names in their column left of the count labels.
constexpr int kNameLeft = 2;
constexpr int kNameRoom = 6;
// The widest count label a scale can carry (kCountsLimit).
constexpr std::string_view kWidestCount = "-65536";

std::string LaneName(unsigned channel) { return "Ch " + std::to_string(channel); }

int NameWidth(const TextMeasure& measure) {
  int width = 0;
  for (unsigned c = 0; c < format::kChannels; ++c) width = std::max(width, measure.Width(LaneName(c)));
  return width;
}

// Where the count labels start, from the bounds' left edge.
int CountLabelsLeft(PlotMode mode, const TextMeasure& measure) {
  return mode == PlotMode::Overlaid ? 0 : kNameLeft + NameWidth(measure) + kNameRoom;
}

int LeftMargin(PlotMode mode, const TextMeasure& measure, bool volts) {
  const int widest = std::max(measure.Width(kWidestCount), volts ? measure.Width(kWidestVoltsLabel) : 0);
  if (mode == PlotMode::Overlaid) return std::max(kOverlaidLeftMargin, volts ? widest + 8 : 0);
  return std::max(kOverlaidLeftMargin, CountLabelsLeft(mode, measure) + widest + 4);
}

// Fixed decimals, a point whatever the locale; never "-0".
std::string Format(double value, int decimals) {
  char text[400];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string result(text, written.ptr);
  if (result.front() == '-' && result.find_first_not_of("-0.") == std::string::npos) result.erase(0, 1);
  return result;
}

double Parse(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// 10^exponent as the double nearest it, read from its text: the system
// libraries' pow differ in the last place (mingw-w64's 64-bit one gives
// 0.0010000000000000002 for 10^-3), and a scale's steps must be the same on
// every build.
double PowerOfTen(int exponent) {
  char text[16] = "1e";
  const char* end = std::to_chars(text + 2, text + sizeof text, exponent).ptr;
  double power = 0;
  if (std::from_chars(text, end, power).ec != std::errc()) power = exponent < 0 ? 0 : HUGE_VAL;
  return power;
}

// The sample axis: ticks at the columns that hold their samples, a label of
// the sample number (and the time under it) per tick, clear of each other.
void PlaceSampleAxis(PlotLayout& layout, std::optional<double> rate, const std::optional<format::LocalTime>& clock,
                     const TextMeasure& measure) {
  const Box& area = layout.Area;
  const int line = measure.LineHeight;
  const int labelTop = area.Bottom() + 4;
  layout.Labels.push_back({"sample", Box{layout.Bounds.Left, labelTop, area.Left - 4 - layout.Bounds.Left, line},
                           Align::Right, std::nullopt});
  if (rate) {
    layout.Labels.push_back({clock ? "clock" : "time", Box{layout.Bounds.Left, labelTop + line, area.Left - 4 - layout.Bounds.Left, line},
                             Align::Right, std::nullopt});
  }
  if (layout.Last <= layout.First || area.Width <= 0) return;
  const auto span = static_cast<double>(layout.Last - layout.First);
  const double pixelsPerSample = area.Width / span;

  // The least step whose labels fit between its ticks.
  double step = NiceStep(std::max(1.0, span / kWantedTicks));
  std::vector<double> values;
  std::vector<std::string> samples;
  std::vector<std::string> times;
  int widest = 0;
  for (int tries = 0; tries < 64; ++tries) {
    values = TickValues(static_cast<double>(layout.First), static_cast<double>(layout.Last - 1), step);
    samples = DistinctLabels(values, step, "");
    times.clear();
    if (rate) {
      std::vector<double> seconds;
      for (const double value : values) seconds.push_back(value / *rate);
      times = clock ? ClockLabels(*clock, seconds, step / *rate) : DistinctLabels(seconds, step / *rate, " s");
    }
    widest = 0;
    for (const auto& text : samples) widest = std::max(widest, measure.Width(text));
    for (const auto& text : times) widest = std::max(widest, measure.Width(text));
    if (step * pixelsPerSample >= widest + kSampleLabelRoom) break;
    step = NiceStep(step * 1.01);
  }

  // Each label centred on its tick, but kept between the axis titles and
  // the right edge; one that would then meet the one before it is left out.
  const int width = widest + 8;
  int lastRight = area.Left - kSampleLabelRoom;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double offset = values[i] - static_cast<double>(layout.First);
    const int x = area.Left + static_cast<int>(std::floor(offset * area.Width / span));
    if (x > area.Right()) continue;
    Box box{x - width / 2, labelTop, width, line};
    Align align = Align::Center;
    if (box.Left < area.Left) {
      box.Left = area.Left;
      align = Align::Left;
    } else if (box.Right() > layout.Bounds.Right() - 2) {
      box.Left = layout.Bounds.Right() - 2 - width + 1;
      align = Align::Right;
    }
    const int text = std::max(measure.Width(samples[i]), rate ? measure.Width(times[i]) : 0);
    const int left = align == Align::Left    ? box.Left
                     : align == Align::Right ? box.Right() - text + 1
                                             : box.Left + (width - text) / 2;
    if (left < lastRight + kLabelGap) continue;
    lastRight = left + text - 1;
    layout.SampleTicks.push_back({values[i], x});
    layout.Labels.push_back({samples[i], box, align, std::nullopt});
    // A clock time past the clock's reach has none.
    if (rate && !times[i].empty()) {
      layout.Labels.push_back({times[i], Box{box.Left, labelTop + line, width, line}, align, std::nullopt});
    }
  }
}

}  // namespace

std::vector<double> TickValues(double low, double high, double step) {
  std::vector<double> values;
  if (!(step > 0) || !(high >= low)) return values;
  const double from = std::ceil(low / step - 1e-9);
  const double to = std::floor(high / step + 1e-9);
  // Multiples counted, not stepped to: no error piles up along the axis.
  for (double k = from; k <= to && values.size() < 1000; ++k) values.push_back(k * step);
  return values;
}

Rgb ChannelRgb(unsigned channel) {
  static constexpr std::array<Rgb, format::kChannels> colors = {
      Rgb{31, 119, 180}, Rgb{255, 127, 14}, Rgb{44, 160, 44},  Rgb{148, 103, 189},
      Rgb{140, 86, 75},  Rgb{227, 119, 194}, Rgb{90, 90, 90}, Rgb{23, 190, 207}};
  return colors[channel % format::kChannels];
}

ChannelExtents ExtentsOf(const DecimatedView& view) {
  ChannelExtents extents;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    for (const ColumnExtent& column : view.Channels[c]) {
      if (!column.Present) continue;
      auto& extent = extents[c];
      if (!extent) {
        extent = CountsExtent{column.Min, column.Max};
      } else {
        extent->Min = std::min<int>(extent->Min, column.Min);
        extent->Max = std::max<int>(extent->Max, column.Max);
      }
    }
  }
  return extents;
}

CountsRange FitCounts(const ChannelExtents& extents, std::uint8_t channels) {
  int low = 32767;
  int high = -32768;
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (!HasChannel(channels, c) || !extents[c]) continue;
    low = std::min(low, extents[c]->Min);
    high = std::max(high, extents[c]->Max);
  }
  if (low > high) return {};
  const double room = std::max(1.0, (high - low) * 0.05);
  return {low - room, high + room};
}

CountsRange ZoomCounts(const CountsRange& range, double anchor, double factor) {
  const double span = range.High - range.Low;
  const double share = span > 0 ? std::clamp((anchor - range.Low) / span, 0.0, 1.0) : 0.5;
  const double newSpan = std::clamp(span / factor, kLeastCountsSpan, 2 * kCountsLimit);
  double low = anchor - share * newSpan;
  low = std::clamp(low, -kCountsLimit, kCountsLimit - newSpan);
  return {low, low + newSpan};
}

double Lane::YOf(double counts) const {
  const double share = (counts - Counts.Low) / (Counts.High - Counts.Low);
  return Area.Bottom() - share * (Area.Height - 1);
}

int Lane::RowOf(double counts) const { return static_cast<int>(std::lround(YOf(counts))); }

double Lane::CountsAt(double y) const {
  const double share = (Area.Bottom() - y) / std::max(1, Area.Height - 1);
  return Counts.Low + share * (Counts.High - Counts.Low);
}

std::optional<std::size_t> PlotLayout::LaneAt(int x, int y) const {
  if (x < Area.Left || x > Area.Right() || Lanes.empty()) return std::nullopt;
  if (y < Area.Top || y > Lanes.back().Area.Bottom()) return std::nullopt;
  for (std::size_t i = 0; i + 1 < Lanes.size(); ++i) {
    if (y <= Lanes[i].Area.Bottom() + kLaneGap / 2) return i;
  }
  return Lanes.size() - 1;
}

std::uint64_t PlotLayout::SampleAt(double x) const {
  if (Last <= First || Area.Width <= 0) return First;
  const auto span = static_cast<double>(Last - First);
  // Multiplied first: a whole column of a view of whole samples per column
  // falls on its sample exactly.
  const double offset = std::max(0.0, (x - Area.Left) * span / Area.Width);
  return std::min(Last - 1, First + static_cast<std::uint64_t>(offset));
}

double NiceStep(double least) {
  if (!(least > 0) || !std::isfinite(least)) return 1;
  // log10's last place does not matter here: a power one too small is
  // stepped up below.
  double power = PowerOfTen(static_cast<int>(std::floor(std::log10(least))));
  for (;;) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      // A hair of slack, so that 0.3 / 0.1 stays a 1 step of 0.3 ... and 1 stays 1.
      if (factor * power >= least * (1 - 1e-12)) return factor * power;
    }
    power *= 10;
  }
}

std::vector<std::string> DistinctLabels(const std::vector<double>& values, double step, std::string_view unit) {
  const int fewest = step > 0 ? std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9))) : 0;
  std::vector<std::string> labels;
  for (int decimals = fewest; decimals <= 17; ++decimals) {
    labels.clear();
    std::set<std::string> seen;
    bool good = true;
    for (const double value : values) {
      std::string text = Format(value, decimals);
      good = good && seen.insert(text).second && std::abs(Parse(text) - value) <= step / 10 + 1e-12 * std::abs(value);
      labels.push_back(std::move(text));
    }
    if (good) break;
  }
  for (auto& label : labels) label += unit;
  return labels;
}

std::string SignificantText(double value, int digits) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

CountsAxis CountsTicks(const Lane& lane, const Box& band, const TextMeasure& measure,
                       const std::optional<format::Calibration>& volts) {
  CountsAxis axis;
  const double range = lane.Counts.High - lane.Counts.Low;
  if (!(range > 0) || lane.Area.Height < 2) return axis;
  const double pixelsPerCount = (lane.Area.Height - 1) / range;
  const double leastCounts = std::max(range / kWantedTicks, (measure.LineHeight + kCountLabelRoom) / pixelsPerCount);
  std::vector<double> values;
  std::vector<std::string> labels;
  if (volts) {
    // Ticks at whole steps of volts, which need not fall on whole counts.
    const double perCount = volts->VoltsPerCount();
    const double low = lane.Counts.Low * perCount;
    const double high = lane.Counts.High * perCount;
    double step = NiceStep(leastCounts * perCount);
    // Steps of volts and of counts round up differently: where the lane
    // would get one tick, the next step down gives two or three, and those
    // too close to the one above are left out below as ever.
    if (TickValues(low, high, step).size() < 2) step = NiceStep(step * 0.4);
    std::vector<double> inVolts = TickValues(low, high, step);
    std::reverse(inVolts.begin(), inVolts.end());  // top to bottom
    labels = VoltsLabels(inVolts, step);
    for (const double value : inVolts) values.push_back(value / perCount);
  } else {
    const double step = NiceStep(std::max(1.0, leastCounts));
    values = TickValues(lane.Counts.Low, lane.Counts.High, step);
    std::reverse(values.begin(), values.end());  // top to bottom
    labels = DistinctLabels(values, step, "");
  }
  const int line = measure.LineHeight;
  int lastBottom = band.Top - 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int y = lane.RowOf(values[i]);
    Box box{band.Left, y - line / 2, band.Width, line};
    box.Top = std::clamp(box.Top, band.Top, band.Bottom() - line + 1);
    if (box.Top <= lastBottom) continue;
    lastBottom = box.Bottom();
    axis.Ticks.push_back({values[i], y});
    axis.Labels.push_back({labels[i], box, Align::Right, std::nullopt});
  }
  return axis;
}

Box PlotAreaOf(const Box& bounds, PlotMode mode, const TextMeasure& measure, bool volts) {
  const int left = LeftMargin(mode, measure, volts);
  return Box{bounds.Left + left, bounds.Top + kTopMargin, bounds.Width - left - kRightMargin,
             bounds.Height - kTopMargin - kBottomMargin};
}

PlotLayout LayOutPlot(const PlotRequest& request, const ChannelExtents& extents, const TextMeasure& measure) {
  PlotLayout layout;
  layout.Bounds = request.Bounds;
  layout.Mode = request.Mode;
  layout.First = request.First;
  layout.Last = request.Last;
  layout.Area = PlotAreaOf(request.Bounds, request.Mode, measure, request.Volts.has_value());
  const Box& area = layout.Area;
  if (area.Empty()) return layout;
  const int line = measure.LineHeight;
  const int labelsLeft = request.Bounds.Left + CountLabelsLeft(request.Mode, measure);
  const int labelsWidth = area.Left - 4 - labelsLeft;

  if (request.Mode == PlotMode::Overlaid) {
    Lane lane;
    lane.Area = area;
    lane.Channels = request.Channels;
    lane.Held = request.Zoom.Overlaid.has_value();
    lane.Counts = request.Zoom.Overlaid.value_or(FitCounts(extents, request.Channels));
    layout.Lanes.push_back(lane);
    // The strip along the plot's bottom, under the traces.
    layout.Marks = Box{area.Left, area.Bottom() - kMarkHeight, area.Width, kMarkHeight};
  } else {
    std::vector<std::optional<unsigned>> channels;
    for (unsigned c = 0; c < format::kChannels; ++c) {
      if (HasChannel(request.Channels, c)) channels.emplace_back(c);
    }
    if (channels.empty()) channels.emplace_back();  // an empty plot
    const auto count = static_cast<int>(channels.size());
    // The marks' strip under the lanes, clear of them.
    layout.Marks = Box{area.Left, area.Bottom() - kMarkHeight + 1, area.Width, kMarkHeight};
    const int room = std::max(count, area.Height - kMarkHeight - 2 - (count - 1) * kLaneGap);
    int top = area.Top;
    for (int i = 0; i < count; ++i) {
      Lane lane;
      const int height = room / count + (i < room % count ? 1 : 0);
      lane.Area = Box{area.Left, top, area.Width, height};
      top += height + kLaneGap;
      lane.Channel = channels[static_cast<std::size_t>(i)];
      if (lane.Channel) {
        const unsigned c = *lane.Channel;
        lane.Channels = static_cast<std::uint8_t>(1u << c);
        lane.Held = request.Zoom.Lanes[c].has_value();
        lane.Counts = request.Zoom.Lanes[c].value_or(FitCounts(extents, lane.Channels));
      }
      layout.Lanes.push_back(lane);
    }
  }

  // Each lane's scale, its labels in its share of the gaps (the first lane's
  // reach up into the top margin, the last one's down to the strip).
  for (std::size_t i = 0; i < layout.Lanes.size(); ++i) {
    Lane& lane = layout.Lanes[i];
    const int bandTop = i == 0 ? request.Bounds.Top : layout.Lanes[i - 1].Area.Bottom() + kLaneGap / 2 + 1;
    const int bandBottom = i + 1 == layout.Lanes.size() ? area.Bottom() + 3 : lane.Area.Bottom() + kLaneGap / 2;
    CountsAxis axis =
        CountsTicks(lane, Box{labelsLeft, bandTop, labelsWidth, bandBottom - bandTop + 1}, measure, request.Volts);
    lane.CountTicks = std::move(axis.Ticks);
    for (auto& label : axis.Labels) layout.Labels.push_back(std::move(label));
    if (request.Mode == PlotMode::Lanes && lane.Channel) {
      const int middle = lane.Area.Top + lane.Area.Height / 2;
      layout.Labels.push_back({LaneName(*lane.Channel),
                               Box{request.Bounds.Left + kNameLeft, middle - line / 2, NameWidth(measure), line},
                               Align::Left, lane.Channel});
    }
  }
  PlaceSampleAxis(layout, request.Rate, request.Rate ? request.Clock : std::nullopt, measure);
  return layout;
}

void ZoomLane(VerticalZoom& zoom, const PlotLayout& layout, std::size_t lane, double factor,
              std::optional<double> anchor) {
  if (lane >= layout.Lanes.size()) return;
  const Lane& shown = layout.Lanes[lane];
  const CountsRange range =
      ZoomCounts(shown.Counts, anchor.value_or((shown.Counts.Low + shown.Counts.High) / 2), factor);
  if (layout.Mode == PlotMode::Overlaid) {
    zoom.Overlaid = range;
  } else if (shown.Channel) {
    zoom.Lanes[*shown.Channel] = range;
  }
}

void ZoomAllLanes(VerticalZoom& zoom, const PlotLayout& layout, double factor) {
  for (std::size_t i = 0; i < layout.Lanes.size(); ++i) ZoomLane(zoom, layout, i, factor);
}

}  // namespace viewer
