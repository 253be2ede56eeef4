// The plot's pixels as every face shows them: lines that never leave a gap
// or their clip, frames on a box's edges, strokes joined column to column.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "viewer/common/Decimation.h"
#include "viewer/common/PlotPixels.h"

namespace {

using viewer::Box;
using viewer::PixelImage;

constexpr viewer::Rgb kInk{10, 20, 30};

bool Inked(const PixelImage& image, int x, int y) { return image.At(x, y) == viewer::PixelOf(kInk); }

TEST(PixelImage, LinesRunFromEndToEndWithoutGapsAndStayInTheirClip) {
  const struct {
    int X0, Y0, X1, Y1;
  } lines[] = {{2, 2, 2, 17}, {2, 17, 2, 2}, {1, 1, 18, 1}, {0, 0, 19, 19}, {19, 0, 0, 19},
               {3, 15, 5, 1},  {1, 4, 18, 6},  {5, 5, 5, 5},  {10, 12, 11, 3}};
  const Box clip{4, 3, 9, 11};
  for (const auto& l : lines) {
    SCOPED_TRACE(std::to_string(l.X0) + "," + std::to_string(l.Y0) + " to " + std::to_string(l.X1) + "," +
                 std::to_string(l.Y1));
    PixelImage whole(20, 20, viewer::kGroundRgb);
    whole.Line(l.X0, l.Y0, l.X1, l.Y1, kInk, Box{0, 0, 20, 20});
    EXPECT_TRUE(Inked(whole, l.X0, l.Y0));
    EXPECT_TRUE(Inked(whole, l.X1, l.Y1));
    // One pixel per step along the longer side, each touching the last.
    const int steps = std::max(std::abs(l.X1 - l.X0), std::abs(l.Y1 - l.Y0));
    int inked = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (!Inked(whole, x, y)) continue;
        ++inked;
        bool touches = steps == 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < 20 && ny < 20) touches = touches || Inked(whole, nx, ny);
          }
        }
        EXPECT_TRUE(touches) << x << "," << y;
      }
    }
    EXPECT_EQ(inked, steps + 1);

    // Clipped, the same pixels inside and none outside.
    PixelImage clipped(20, 20, viewer::kGroundRgb);
    clipped.Line(l.X0, l.Y0, l.X1, l.Y1, kInk, clip);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) EXPECT_EQ(Inked(clipped, x, y), clip.Contains(x, y) && Inked(whole, x, y)) << x << "," << y;
    }
  }
}

TEST(PixelImage, FramesAndFillsKeepToTheirBoxAndTheImage) {
  PixelImage image(12, 10, viewer::kGroundRgb);
  image.Frame(Box{2, 3, 6, 4}, kInk);
  image.Fill(Box{9, 8, 10, 10}, kInk);  // runs off the image
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool edge = (x == 2 || x == 7) ? y >= 3 && y <= 6 : (y == 3 || y == 6) && x >= 2 && x <= 7;
      EXPECT_EQ(Inked(image, x, y), edge || (x >= 9 && y >= 8)) << x << "," << y;
    }
  }
}

// Two columns far apart in counts are joined by a line between their
// nearest ends, so a steep trace stays one line, also across a column that
// holds nothing of the channel. Marks and shading stand in their columns.
TEST(DrawPlot, JoinsAChannelsStrokesIntoOneLine) {
  viewer::PlotLayout layout;
  layout.Bounds = Box{0, 0, 30, 60};
  layout.Area = Box{5, 5, 6, 50};
  viewer::Lane lane;
  lane.Area = layout.Area;
  lane.Channels = 1;
  lane.Counts = viewer::CountsRange{-5, 54};  // every count drawn inside the frame
  layout.Lanes.push_back(lane);
  layout.Marks = Box{5, 56, 6, 2};
  viewer::DecimatedView view;
  view.Columns = 6;
  view.Channels[0] = {{0, 0, false}, {0, 2, true}, {40, 45, true}, {0, 0, false}, {10, 10, true}, {0, 0, false}};
  view.Invalid = {0, 0, 1, 0, 0, 0};
  view.Loading = {false, false, false, false, true, false};
  const PixelImage image = viewer::DrawPlot(layout, view);
  const std::uint32_t trace = viewer::PixelOf(viewer::ChannelRgb(0));
  const auto rowsInked = [&](int column) {
    int n = 0;
    for (int y = lane.Area.Top + 1; y < lane.Area.Bottom(); ++y) n += image.At(5 + column, y) == trace;
    return n;
  };
  // Columns 1 and 2: their strokes and the join between counts 2 and 40.
  EXPECT_GE(rowsInked(1) + rowsInked(2), lane.RowOf(0) - lane.RowOf(45) + 1);
  EXPECT_GT(rowsInked(3), 0);
  EXPECT_GT(rowsInked(4), 0);
  EXPECT_EQ(rowsInked(5), 0);
  for (int j = 1; j < 6; ++j) {
    EXPECT_EQ(image.At(5 + j, 56) == viewer::PixelOf(viewer::kInvalidMarkRgb), j == 2) << j;
    EXPECT_EQ(image.At(5 + j, 7) == viewer::PixelOf(viewer::kLoadingRgb), j == 4) << j;
  }
}

}  // namespace
