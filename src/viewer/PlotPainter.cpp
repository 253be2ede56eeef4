/*
 * Turns a decimated view into a picture: FitCounts picks the vertical range from the shown
 * channels, and PaintPlot draws grid, labels, frame, traces and invalid marks in that order, later
 * ones over earlier ones. PlotArea fixes the rectangle that all of them share, and YOf maps counts
 * into it. Nothing is kept between calls, so the same arguments give the same drawing.
 */
#include "viewer/PlotPainter.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace viewer {

namespace {

// Bit c of the mask; unsigned throughout (a uint8_t shifted is an int).
bool ChannelShown(std::uint8_t shownChannels, unsigned c) {
  return ((static_cast<unsigned>(shownChannels) >> c) & 1u) != 0;
}

constexpr int kLeftMargin = 64;
constexpr int kTicks = 6;
constexpr int kRightMargin = 20;
constexpr int kTopMargin = 10;
// Room for two rows of labels, the sample numbers and the times below them.
constexpr int kBottomMargin = 42;
// Height of the strip under the traces where invalid words are marked.
constexpr int kMarkHeight = 6;

// Low lands on the bottom pixel row and High on the top one, hence height - 1. In an area with
// bottom 110 and height 101, the count 0 of a range -1 to 1 has share 0.5 and lands on 60. High
// must differ from Low.
double YOf(double counts, const QRect& area, const CountsRange& range) {
  const double share = (counts - range.Low) / (range.High - range.Low);
  return area.bottom() - share * (area.height() - 1);
}

// Tick values at a 1, 2 or 5 times a power of ten step that puts about
// `wanted` ticks between `low` and `high`.
std::vector<double> NiceTicks(double low, double high, int wanted) {
  std::vector<double> ticks;
  // Written as a negation so that a NaN limit also gives no ticks.
  if (!(high > low)) return ticks;
  const double rough = (high - low) / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  // From 0 to 1000 with 6 wanted, rough is 166.7 and power 100; 100 is too small, so the step
  // becomes 200. The factor 10 serves a rough step above five powers, such as 700, which becomes
  // 1000.
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  // Starts at the first multiple of the step not below low: 130 with a step of 200 gives 200.
  for (double tick = std::ceil(low / step) * step; tick <= high; tick += step) ticks.push_back(tick);
  return ticks;
}

QString TimeText(double seconds) {
  return QString::number(seconds, 'g', 6) + " s";
}

}  // namespace

QColor ChannelColor(unsigned channel) {
  static const std::array<QColor, recording::kChannels> colors = {
      QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),  QColor(148, 103, 189),
      QColor(140, 86, 75),  QColor(227, 119, 194), QColor(90, 90, 90), QColor(23, 190, 207)};
  return colors[channel % recording::kChannels];
}

// The margins take 84 pixels of width and 52 of height, so smaller bounds give an area without a
// positive size; PaintPlot checks for that.
QRect PlotArea(const QRect& bounds) {
  return bounds.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

CountsRange FitCounts(const DecimatedView& view, std::uint8_t shownChannels) {
  // The limits start crossed over, so they stay so if no shown channel has a sample in view.
  int low = 32767;
  int high = -32768;
  for (unsigned c = 0; c < recording::kChannels; ++c) {
    if (!ChannelShown(shownChannels, c)) continue;
    for (const ColumnExtent& extent : view.Channels[c]) {
      if (!extent.Present) continue;
      low = std::min<int>(low, extent.Min);
      high = std::max<int>(high, extent.Max);
    }
  }
  if (low > high) return {};
  // At least one count of room keeps the range from being empty, which YOf would divide by: a flat
  // trace at 100 gets 99 to 101, while 0 to 1000 gets -50 to 1050.
  const double room = std::max(1.0, (high - low) * 0.05);
  return {low - room, high + room};
}

void PaintPlot(QPainter& painter, const QRect& bounds, const DecimatedView& view, std::uint8_t shownChannels,
               const CountsRange& counts, std::optional<double> rate) {
  const QRect area = PlotArea(bounds);
  painter.fillRect(bounds, Qt::white);
  if (area.width() <= 0 || area.height() <= 0) return;

  // Grid and labels.
  painter.setPen(QColor(225, 225, 225));
  const QFontMetrics metrics = painter.fontMetrics();
  for (const double value : NiceTicks(counts.Low, counts.High, kTicks)) {
    const int y = static_cast<int>(std::lround(YOf(value, area, counts)));
    painter.setPen(QColor(225, 225, 225));
    painter.drawLine(area.left(), y, area.right(), y);
    painter.setPen(Qt::black);
    const QString label = QString::number(std::lround(value));
    painter.drawText(QRect(0, y - metrics.height() / 2, area.left() - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, label);
  }
  const double span = static_cast<double>(view.Last - view.First);
  // Puts First on the leftmost pixel column and Last on the rightmost. An empty span makes this
  // zero, but then NiceTicks returns no ticks and nothing is divided by it.
  const double wordsPerPixel = span / std::max(1, area.width() - 1);
  for (const double word : NiceTicks(static_cast<double>(view.First), static_cast<double>(view.Last), kTicks)) {
    const int x = area.left() + static_cast<int>(std::lround((word - static_cast<double>(view.First)) / wordsPerPixel));
    if (x > area.right()) continue;
    painter.setPen(QColor(225, 225, 225));
    painter.drawLine(x, area.top(), x, area.bottom());
    painter.setPen(Qt::black);
    // Labels centred on their tick, but kept between the axis titles and
    // the right edge.
    QRect box(x - 80, area.bottom() + 4, 160, metrics.height());
    int align = Qt::AlignHCenter;
    if (box.left() < area.left()) {
      box.moveLeft(area.left());
      align = Qt::AlignLeft;
    } else if (box.right() > bounds.right() - 2) {
      box.moveRight(bounds.right() - 2);
      align = Qt::AlignRight;
    }
    painter.drawText(box, align, QString::number(static_cast<std::uint64_t>(word)));
    if (rate) painter.drawText(box.translated(0, metrics.height()), align, TimeText(word / *rate));
  }
  painter.drawText(QRect(0, area.bottom() + 4, area.left() - 4, metrics.height()), Qt::AlignRight, "sample");
  if (rate) {
    painter.drawText(QRect(0, area.bottom() + 4 + metrics.height(), area.left() - 4, metrics.height()),
                     Qt::AlignRight, "time");
  }
  painter.setPen(Qt::black);
  // drawRect with a one pixel pen reaches one pixel past the rectangle's width and height, so it
  // is shrunk to stay inside the area.
  painter.drawRect(area.adjusted(0, 0, -1, -1));

  // Traces: per column a vertical stroke from least to greatest, joined to
  // the channel's previous column so a slow trace stays one line.
  painter.save();
  // Counts may lie outside the given range; the clip keeps their strokes off the labels.
  painter.setClipRect(area);
  for (unsigned c = 0; c < recording::kChannels; ++c) {
    if (!ChannelShown(shownChannels, c)) continue;
    painter.setPen(QPen(ChannelColor(c), 1));
    const auto& columns = view.Channels[c];
    bool havePrevious = false;
    double previousLow = 0;
    double previousHigh = 0;
    int previousX = 0;
    for (unsigned j = 0; j < view.Columns && j < columns.size(); ++j) {
      // An empty column leaves the previous stroke as it is, so the next one is joined across the
      // gap.
      if (!columns[j].Present) continue;
      const int x = area.left() + static_cast<int>(j);
      const double high = YOf(columns[j].Max, area, counts);  // screen y grows downwards
      const double low = YOf(columns[j].Min, area, counts);
      painter.drawLine(QPointF(x, low), QPointF(x, high));
      // If the previous stroke lies wholly below this one on screen, its top is joined to this
      // one's bottom: strokes 80 to 60 and 40 to 20 are joined from 60 to 40. If it lies wholly
      // above, its bottom meets this one's top. Strokes that overlap are joined at their middles.
      if (havePrevious) {
        // Join the nearest ends of the two strokes.
        const double from =
            previousHigh > low ? previousHigh : (previousLow < high ? previousLow : (previousLow + previousHigh) / 2);
        const double to = previousHigh > low ? low : (previousLow < high ? high : (low + high) / 2);
        painter.drawLine(QPointF(previousX, from), QPointF(x, to));
      }
      havePrevious = true;
      previousLow = low;
      previousHigh = high;
      previousX = x;
    }
  }
  painter.restore();

  // Invalid words: a red mark in the strip at the bottom of the plot.
  for (unsigned j = 0; j < view.Columns && j < view.Invalid.size(); ++j) {
    if (view.Invalid[j] == 0) continue;
    painter.fillRect(QRect(area.left() + static_cast<int>(j), area.bottom() - kMarkHeight, 1, kMarkHeight),
                     kInvalidMarkColor);
  }
}

}  // namespace viewer
