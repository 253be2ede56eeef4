#include "viewer/qt/PlotPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

namespace viewer {

namespace {

Qt::Alignment ToQt(Align align) {
  switch (align) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
  }
  return Qt::AlignLeft;
}

// Per column a vertical stroke from least to greatest, joined to the
// channel's previous column so a slow trace stays one line. On whole rows,
// as the layout puts them.
void PaintTrace(QPainter& painter, const Lane& lane, const std::vector<ColumnExtent>& columns, unsigned count) {
  bool havePrevious = false;
  int previousLow = 0;
  int previousHigh = 0;
  int previousX = 0;
  for (unsigned j = 0; j < count && j < columns.size(); ++j) {
    if (!columns[j].Present) continue;
    const int x = lane.Area.Left + static_cast<int>(j);
    const int high = lane.RowOf(columns[j].Max);  // screen y grows downwards
    const int low = lane.RowOf(columns[j].Min);
    painter.drawLine(x, low, x, high);
    if (havePrevious) {
      // Join the nearest ends of the two strokes.
      const int from =
          previousHigh > low ? previousHigh : (previousLow < high ? previousLow : (previousLow + previousHigh) / 2);
      const int to = previousHigh > low ? low : (previousLow < high ? high : (low + high) / 2);
      painter.drawLine(previousX, from, x, to);
    }
    havePrevious = true;
    previousLow = low;
    previousHigh = high;
    previousX = x;
  }
}

}  // namespace

QColor ToColor(const Rgb& rgb) { return QColor(rgb.Red, rgb.Green, rgb.Blue); }

QColor ChannelColor(unsigned channel) { return ToColor(ChannelRgb(channel)); }

QRect ToQRect(const Box& box) { return QRect(box.Left, box.Top, box.Width, box.Height); }

Box ToBox(const QRect& rect) { return Box{rect.left(), rect.top(), rect.width(), rect.height()}; }

TextMeasure MeasureOf(const QFontMetrics& metrics) {
  return TextMeasure{metrics.height(), [metrics](std::string_view text) {
                       return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                     }};
}

void PaintPlot(QPainter& painter, const PlotLayout& layout, const DecimatedView& view) {
  painter.fillRect(ToQRect(layout.Bounds), Qt::white);
  if (layout.Area.Empty()) return;

  // Columns still loading, shaded in runs: a coarse picture is told from
  // the finished one.
  for (const Lane& lane : layout.Lanes) {
    for (unsigned j = 0; j < view.Columns && j < view.Loading.size();) {
      if (!view.Loading[j]) {
        ++j;
        continue;
      }
      unsigned end = j;
      while (end < view.Columns && end < view.Loading.size() && view.Loading[end]) ++end;
      painter.fillRect(QRect(lane.Area.Left + static_cast<int>(j), lane.Area.Top, static_cast<int>(end - j), lane.Area.Height),
                       ToColor(kLoadingRgb));
      j = end;
    }
  }

  // The grid: each lane's count ticks across it, the sample ticks down it.
  painter.setPen(ToColor(kGridRgb));
  for (const Lane& lane : layout.Lanes) {
    for (const Tick& tick : lane.CountTicks) painter.drawLine(lane.Area.Left, tick.Position, lane.Area.Right(), tick.Position);
    for (const Tick& tick : layout.SampleTicks) painter.drawLine(tick.Position, lane.Area.Top, tick.Position, lane.Area.Bottom());
  }
  for (const Label& label : layout.Labels) {
    painter.setPen(ToColor(label.Channel ? ChannelRgb(*label.Channel) : kTextRgb));
    painter.drawText(ToQRect(label.Where), static_cast<int>((ToQt(label.Alignment) | Qt::AlignVCenter).toInt()), QString::fromStdString(label.Text));
  }

  for (const Lane& lane : layout.Lanes) {
    painter.setPen(ToColor(kTextRgb));
    painter.drawRect(ToQRect(lane.Area).adjusted(0, 0, -1, -1));
    painter.save();
    painter.setClipRect(ToQRect(lane.Area));
    for (unsigned c = 0; c < format::kChannels; ++c) {
      if (((static_cast<unsigned>(lane.Channels) >> c) & 1u) == 0) continue;
      painter.setPen(QPen(ChannelColor(c), 1));
      PaintTrace(painter, lane, view.Channels[c], view.Columns);
    }
    painter.restore();
  }

  // Invalid words: a red mark in the strip.
  const Box& marks = layout.Marks;
  for (unsigned j = 0; j < view.Columns && j < view.Invalid.size(); ++j) {
    if (view.Invalid[j] == 0) continue;
    painter.fillRect(QRect(marks.Left + static_cast<int>(j), marks.Top, 1, marks.Height), kInvalidMarkColor);
  }
}

}  // namespace viewer
