/*
 * Paints a finished layout and a decimated view into one 32-bit image. DrawPlot works from back to
 * front, each layer overwriting what is under it: ground, loading shades, grid, then lane by lane
 * the frame and its traces, and the invalid marks last. The drawing goes through Fill and Line,
 * which cut to the image before they write, so callers may pass boxes and points that stick out.
 * Column j of the view lands on the pixel column j right of the lane's left edge, so the view has
 * to be decimated to the area's width.
 */
#include "viewer/common/PlotPixels.h"

#include <algorithm>
#include <cstdlib>

#include "viewer/common/Decimation.h"

namespace viewer {

namespace {

// Right() and Bottom() are inclusive, hence the + 1. Boxes that miss each other give a negative
// span, held at 0 so that Empty() tells: columns 0 to 9 against 20 to 29 give left 20, right 9 and
// width 0.
Box Clipped(const Box& box, const Box& clip) {
  const int left = std::max(box.Left, clip.Left);
  const int top = std::max(box.Top, clip.Top);
  const int right = std::min(box.Right(), clip.Right());
  const int bottom = std::min(box.Bottom(), clip.Bottom());
  return Box{left, top, std::max(0, right - left + 1), std::max(0, bottom - top + 1)};
}

// Per column a vertical stroke from least to greatest, joined to the
// channel's previous column so a slow trace stays one line. On whole rows,
// as the layout puts them.
void DrawTrace(PixelImage& image, const Lane& lane, const std::vector<ColumnExtent>& columns, unsigned count,
               const Rgb& rgb) {
  bool havePrevious = false;
  int previousLow = 0;
  int previousHigh = 0;
  int previousX = 0;
  for (unsigned j = 0; j < count && j < columns.size(); ++j) {
    // A column without samples leaves the previous stroke as it was, so the next column that has
    // some is joined to it across the gap.
    if (!columns[j].Present) continue;
    const int x = lane.Area.Left + static_cast<int>(j);
    const int high = lane.RowOf(columns[j].Max);  // rows grow downwards
    const int low = lane.RowOf(columns[j].Min);
    image.Line(x, low, x, high, rgb, lane.Area);
    // previousHigh > low means the previous stroke lies wholly below this one, previousLow < high
    // wholly above; strokes that share rows are joined middle to middle. With rows 50 to 60 before
    // and 20 to 30 now, the join runs from row 50 to row 30.
    if (havePrevious) {
      // Join the nearest ends of the two strokes.
      const int from =
          previousHigh > low ? previousHigh : (previousLow < high ? previousLow : (previousLow + previousHigh) / 2);
      const int to = previousHigh > low ? low : (previousLow < high ? high : (low + high) / 2);
      image.Line(previousX, from, x, to, rgb, lane.Area);
    }
    havePrevious = true;
    previousLow = low;
    previousHigh = high;
    previousX = x;
  }
}

}  // namespace

// pixels_ is sized from width_ and height_, so they must stay declared before it. Negative sizes
// become 0 and give an image without pixels.
PixelImage::PixelImage(int width, int height, const Rgb& ground)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), PixelOf(ground)) {}

void PixelImage::Fill(const Box& box, const Rgb& rgb) {
  const Box inside = Clipped(box, Whole());
  if (inside.Empty()) return;
  const std::uint32_t pixel = PixelOf(rgb);
  for (int y = inside.Top; y <= inside.Bottom(); ++y) {
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(Index(inside.Left, y)), inside.Width, pixel);
  }
}

void PixelImage::Frame(const Box& box, const Rgb& rgb) {
  if (box.Empty()) return;
  Fill(Box{box.Left, box.Top, box.Width, 1}, rgb);
  Fill(Box{box.Left, box.Bottom(), box.Width, 1}, rgb);
  Fill(Box{box.Left, box.Top, 1, box.Height}, rgb);
  Fill(Box{box.Right(), box.Top, 1, box.Height}, rgb);
}

// The clip is cut to the image first, so one test against `inside` also keeps the index within
// pixels_.
void PixelImage::Line(int x0, int y0, int x1, int y1, const Rgb& rgb, const Box& clip) {
  const Box inside = Clipped(clip, Whole());
  if (inside.Empty()) return;
  const std::uint32_t pixel = PixelOf(rgb);
  if (x0 == x1) {
    // The traces' strokes: most of what is drawn.
    if (x0 < inside.Left || x0 > inside.Right()) return;
    // The ends come in either order (DrawTrace gives the lower one first). A stroke wholly above
    // or below the clip leaves top > bottom and paints nothing.
    const int top = std::max(std::min(y0, y1), inside.Top);
    const int bottom = std::min(std::max(y0, y1), inside.Bottom());
    for (int y = top; y <= bottom; ++y) pixels_[Index(x0, y)] = pixel;
    return;
  }
  // Bresenham's, over the longer of the two spans.
  const int dx = std::abs(x1 - x0);
  // dy is kept negative so both spans add into one error term. From (0, 0) to (3, 1): dx 3, dy -1,
  // error 2, and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    // Points outside are walked but not painted; moving the ends to the clip's edge instead could
    // shift the pixels that remain visible.
    if (inside.Contains(x0, y0)) pixels_[Index(x0, y0)] = pixel;
    if (x0 == x1 && y0 == y1) break;
    // Taken once before both tests, as the first changes error; when both pass, the step is
    // diagonal.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

PixelImage DrawPlot(const PlotLayout& layout, const DecimatedView& view) {
  // The image reaches from 0, 0 to the far edges of the bounds, so the layout's positions index it
  // without an offset.
  PixelImage image(layout.Bounds.Left + layout.Bounds.Width, layout.Bounds.Top + layout.Bounds.Height, kGroundRgb);
  if (layout.Area.Empty()) return image;

  // Columns still loading, shaded in runs: a coarse picture is told from
  // the finished one.
  for (const Lane& lane : layout.Lanes) {
    // The loop header doesn't advance j: each branch does, by one column or past a whole run.
    for (unsigned j = 0; j < view.Columns && j < view.Loading.size();) {
      if (!view.Loading[j]) {
        ++j;
        continue;
      }
      unsigned end = j;
      while (end < view.Columns && end < view.Loading.size() && view.Loading[end]) ++end;
      image.Fill(Box{lane.Area.Left + static_cast<int>(j), lane.Area.Top, static_cast<int>(end - j), lane.Area.Height},
                 kLoadingRgb);
      j = end;
    }
  }

  // The grid: each lane's count ticks across it, the sample ticks down it.
  for (const Lane& lane : layout.Lanes) {
    for (const Tick& tick : lane.CountTicks) {
      image.Line(lane.Area.Left, tick.Position, lane.Area.Right(), tick.Position, kGridRgb, layout.Bounds);
    }
    // Drawn lane by lane rather than down the whole area, which leaves the gaps between lanes
    // without grid.
    for (const Tick& tick : layout.SampleTicks) {
      image.Line(tick.Position, lane.Area.Top, tick.Position, lane.Area.Bottom(), kGridRgb, layout.Bounds);
    }
  }

  // Traces come after their lane's frame, so one at the very edge still shows. Where traces cross,
  // the higher channel is on top.
  for (const Lane& lane : layout.Lanes) {
    image.Frame(lane.Area, kTextRgb);
    for (unsigned c = 0; c < format::kChannels; ++c) {
      if (HasChannel(lane.Channels, c)) DrawTrace(image, lane, view.Channels[c], view.Columns, ChannelRgb(c));
    }
  }

  // Invalid words: a red mark in the strip.
  const Box& marks = layout.Marks;
  for (unsigned j = 0; j < view.Columns && j < view.Invalid.size(); ++j) {
    if (view.Invalid[j] != 0) image.Fill(Box{marks.Left + static_cast<int>(j), marks.Top, 1, marks.Height}, kInvalidMarkRgb);
  }
  return image;
}

}  // namespace viewer
