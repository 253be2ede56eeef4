#pragma once

#include <QColor>
#include <QRect>

#include "viewer/common/PlotControl.h"
#include "viewer/common/PlotLayout.h"

class QFontMetrics;
class QPainter;

namespace viewer {

// The layout's colours and boxes as Qt takes them.
QColor ToColor(const Rgb& rgb);
QRect ToQRect(const Box& box);
Box ToBox(const QRect& rect);
// How the painter's font sets text, for the layout.
TextMeasure MeasureOf(const QFontMetrics& metrics);

// Paints a frame that common/ drew: its pixels, then its labels, or its
// message, in the painter's font.
void PaintFrame(QPainter& painter, const PlotFrame& frame);

}  // namespace viewer
