#pragma once

// The plot's pixels, drawn once for every face: the ground, the columns
// still loading, the grid, the lanes' frames, the traces (per column a
// stroke from least to greatest, joined to the channel's previous column)
// and the invalid words' marks. Only the labels are left to the face, which
// writes them over these pixels in its own font: text is the one thing two
// systems cannot draw alike.

#include <cstdint>
#include <vector>

#include "viewer/common/PlotLayout.h"

namespace viewer {

struct DecimatedView;

// 0xFFRRGGBB, as both QImage's RGB32 and a 32-bit Windows DIB hold a pixel.
constexpr std::uint32_t PixelOf(const Rgb& rgb) {
  return 0xFF000000u | std::uint32_t{rgb.Red} << 16 | std::uint32_t{rgb.Green} << 8 | rgb.Blue;
}
inline constexpr Rgb kGroundRgb{255, 255, 255};
inline constexpr Rgb kMessageRgb{128, 128, 128};
// Around the message, written word-wrapped in the middle of the plot.
inline constexpr int kMessageMargin = 20;

// Pixels row by row from the top. Drawing outside the image (or the clip
// given) is cut off.
class PixelImage {
 public:
  PixelImage() = default;
  PixelImage(int width, int height, const Rgb& ground);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t At(int x, int y) const { return pixels_[Index(x, y)]; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

  void Fill(const Box& box, const Rgb& rgb);
  // The frame of `box`: its outermost columns and rows.
  void Frame(const Box& box, const Rgb& rgb);
  // Both ends included, every step to a neighbouring pixel.
  void Line(int x0, int y0, int x1, int y1, const Rgb& rgb, const Box& clip);

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  Box Whole() const { return Box{0, 0, width_, height_}; }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// Everything of the plot but its labels, in an image of the layout's bounds
// (which start at 0, 0).
PixelImage DrawPlot(const PlotLayout& layout, const DecimatedView& view);

}  // namespace viewer
