#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>
#include <optional>

#include "viewer/Decimation.h"

class QPainter;

namespace viewer {

// The traces' colours, one per channel, told apart on a white ground.
QColor ChannelColor(unsigned channel);
inline const QColor kInvalidMarkColor{220, 0, 0};

// Where the traces go inside a widget or image of `bounds`: margins left
// for the axes' labels.
QRect PlotArea(const QRect& bounds);

// The counts shown from the bottom to the top of the plot area.
struct CountsRange {
  double Low = -1;
  double High = 1;
};

// Counts of the shown channels in `view`, with a little room above and below.
CountsRange FitCounts(const DecimatedView& view, std::uint8_t shownChannels);

// Draws axes, one trace per shown channel (bit c of `shownChannels`) and a
// red mark under every column holding an invalid word. `view` has one
// column per pixel of PlotArea(bounds). Sample numbers label the x axis,
// with the time below them when the rate is known.
void PaintPlot(QPainter& painter, const QRect& bounds, const DecimatedView& view, std::uint8_t shownChannels,
               const CountsRange& counts, std::optional<double> rate);

}  // namespace viewer
