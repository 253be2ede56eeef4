// The exported PNG: the plot child's size, every pixel the shared drawing's
// outside the labels, the labels written in their boxes; in lanes and
// overlaid. Read back through the system's codecs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "PngDecoding.h"
#include "ViewerWindowFixture.h"

namespace viewer_win32_test {
namespace {

using namespace recording_test;
using viewer::PlotMode;

std::uint32_t Rgb24(std::uint32_t pixel) { return pixel & 0xFFFFFFu; }

bool InAnyLabel(const viewer::PlotLayout& layout, int x, int y) {
  for (const viewer::Label& label : layout.Labels) {
    if (label.Where.Contains(x, y)) return true;
  }
  return false;
}

// What text left in a box: where, and whether in the colour asked for.
struct Ink {
  bool Written = false;
  bool Coloured = false;
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
};

Ink InkIn(const DecodedImage& image, const viewer::PixelImage& drawn, const viewer::Box& box, const viewer::Rgb& rgb) {
  Ink ink;
  for (int y = std::max(0, box.Top); y <= std::min(image.Height - 1, box.Bottom()); ++y) {
    for (int x = std::max(0, box.Left); x <= std::min(image.Width - 1, box.Right()); ++x) {
      if (image.At(x, y) == Rgb24(drawn.At(x, y))) continue;
      ink.Left = ink.Written ? std::min(ink.Left, x) : x;
      ink.Right = ink.Written ? std::max(ink.Right, x) : x;
      ink.Top = ink.Written ? std::min(ink.Top, y) : y;
      ink.Bottom = ink.Written ? std::max(ink.Bottom, y) : y;
      ink.Written = true;
      ink.Coloured = ink.Coloured || image.At(x, y) == Rgb24(viewer::PixelOf(rgb));
    }
  }
  return ink;
}

// The most a glyph's side bearing leaves between the ink and the box.
constexpr int kBearing = 3;

class ExportedMode : public ViewerWindowTest, public ::testing::WithParamInterface<PlotMode> {};

TEST_P(ExportedMode, IsTheSharedDrawingWithTheLabelsWrittenInTheirBoxes) {
  // Invalid words too, for the marks' strip.
  ASSERT_TRUE(OpenLog(format::lfRaw, ScanWords(3000, 37)));
  window.Plot().SetMode(GetParam());
  window.Plot().SetSpan(500, 2500);
  const std::string path = PathOf("view.png");
  ASSERT_TRUE(window.ExportView(path)) << StatusText(window);

  const DecodedImage image = DecodePng(path);
  RECT client{};
  GetClientRect(window.PlotHwnd(), &client);
  ASSERT_EQ(image.Width, client.right);
  ASSERT_EQ(image.Height, client.bottom);
  const viewer::PlotFrame frame = window.Plot().Frame();
  ASSERT_EQ(frame.Pixels.Width(), image.Width);
  ASSERT_EQ(frame.Pixels.Height(), image.Height);
  ASSERT_FALSE(frame.Layout.Labels.empty());

  int differing = 0;
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      if (InAnyLabel(frame.Layout, x, y)) continue;
      if (image.At(x, y) != Rgb24(frame.Pixels.At(x, y)) && ++differing <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.At(x, y) << ", drawn "
                      << Rgb24(frame.Pixels.At(x, y));
      }
    }
  }
  EXPECT_EQ(differing, 0);

  // Each label's text is in its box, where its alignment puts it and
  // centred from top to bottom, and its colour is among the pixels written.
  for (const viewer::Label& label : frame.Layout.Labels) {
    if (label.Text.empty()) continue;
    SCOPED_TRACE("label \"" + label.Text + "\"");
    const viewer::Rgb rgb = label.Channel ? viewer::ChannelRgb(*label.Channel) : viewer::kTextRgb;
    const Ink ink = InkIn(image, frame.Pixels, label.Where, rgb);
    ASSERT_TRUE(ink.Written);
    EXPECT_TRUE(ink.Coloured);
    const viewer::Box& box = label.Where;
    switch (label.Alignment) {
      case viewer::Align::Left: EXPECT_LE(ink.Left - box.Left, kBearing); break;
      case viewer::Align::Right: EXPECT_LE(box.Right() - ink.Right, kBearing); break;
      case viewer::Align::Center:
        EXPECT_LE(std::abs((ink.Left + ink.Right) - (box.Left + box.Right())), 2 * kBearing);
        break;
    }
    // Glyphs stand above their baseline: the ink's middle is a little high.
    EXPECT_LE(std::abs((ink.Top + ink.Bottom) - (box.Top + box.Bottom())), box.Height / 2);
  }
}

std::string ModeName(const ::testing::TestParamInfo<PlotMode>& mode) {
  return mode.param == PlotMode::Lanes ? "Lanes" : "Overlaid";
}

INSTANTIATE_TEST_SUITE_P(Modes, ExportedMode, ::testing::Values(PlotMode::Lanes, PlotMode::Overlaid), ModeName);

// What the plot window paints is the picture exported.
TEST_F(ViewerWindowTest, ThePaintedPlotIsTheExportedPicture) {
  ASSERT_TRUE(OpenLog(format::lfSingleSample, ScanWords(2000, 37)));
  ASSERT_TRUE(window.ExportView(PathOf("view.png")));
  const DecodedImage exported = DecodePng(PathOf("view.png"));
  ASSERT_GT(exported.Width, 0);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = exported.Width;
  info.bmiHeader.biHeight = -exported.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const viewer::win32::MemoryDc dc(CreateCompatibleDC(nullptr));
  void* bits = nullptr;
  const viewer::win32::BitmapHandle bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(bitmap && bits != nullptr);
  std::uint32_t* painted = static_cast<std::uint32_t*>(bits);
  std::fill(painted, painted + exported.Pixels.size(), 0x123456u);
  {
    const viewer::win32::Selected chosen(dc.get(), bitmap.get());
    SendMessageW(window.PlotHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    GdiFlush();
  }
  int differing = 0;
  for (std::size_t i = 0; i < exported.Pixels.size(); ++i) {
    differing += Rgb24(painted[i]) != Rgb24(exported.Pixels[i]) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(ViewerWindowTest, ExportsTheMessageWhenNothingIsShown) {
  WriteFile("run Raw.bin", LogBytes(format::lfClearAll, ScanWords(10)));
  ASSERT_FALSE(window.OpenFile(PathOf("run Raw.bin")));
  ASSERT_TRUE(window.ExportView(PathOf("refused.png")));
  const DecodedImage image = DecodePng(PathOf("refused.png"));
  ASSERT_GT(image.Width, 0);
  // White but for the message's grey text, somewhere in the middle rows.
  int grey = 0;
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t pixel = image.At(x, y);
      if (pixel == 0xFFFFFFu) continue;
      EXPECT_TRUE(y > 20 && y < image.Height - 20) << x << "," << y;
      grey += pixel == Rgb24(viewer::PixelOf(viewer::kMessageRgb)) ? 1 : 0;
    }
  }
  EXPECT_GT(grey, 0);
}

TEST_F(ViewerWindowTest, SaysWhenTheExportCannotBeWritten) {
  ASSERT_TRUE(OpenLog(format::lfRaw, ScanWords(100)));
  const std::string path = PathOf("no such folder/view.png");
  EXPECT_FALSE(window.ExportView(path));
  EXPECT_EQ(StatusText(window), path + " could not be written.");
}

}  // namespace
}  // namespace viewer_win32_test
