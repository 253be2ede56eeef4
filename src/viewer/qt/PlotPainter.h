#pragma once

#include <QColor>
#include <QRect>

#include "viewer/common/Decimation.h"
#include "viewer/common/PlotLayout.h"

class QFontMetrics;
class QPainter;

namespace viewer {

// The layout's colours and boxes as Qt takes them.
QColor ToColor(const Rgb& rgb);
QColor ChannelColor(unsigned channel);
inline const QColor kInvalidMarkColor{kInvalidMarkRgb.Red, kInvalidMarkRgb.Green, kInvalidMarkRgb.Blue};
QRect ToQRect(const Box& box);
Box ToBox(const QRect& rect);
// How the painter's font sets text, for the layout.
TextMeasure MeasureOf(const QFontMetrics& metrics);

// Paints `layout` (PlotLayout.h decides what goes where): a white ground,
// the grid and labels, each lane's frame and its channels' traces clipped
// to it, and a red mark in the marks' strip under every column of `view`
// holding an invalid word. `view` has one column per pixel of layout.Area.
void PaintPlot(QPainter& painter, const PlotLayout& layout, const DecimatedView& view);

}  // namespace viewer
