// logview's window, offscreen: opening, refusing, following a growing file,
// a file cut short, replaced or deleted under it, the keys and the mouse,
// dropped files, and the exported picture checked pixel by pixel against
// traces of known samples.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "RecordingFiles.h"
#include "support/ScratchDirectory.h"
#include "viewer/PlotPainter.h"
#include "viewer/PlotView.h"
#include "viewer/ViewerWindow.h"

namespace {

using recording::RecordingForm;
using viewer::ViewerWindow;
using namespace viewer_test;

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

class WindowForm : public ::testing::TestWithParam<RecordingForm> {};

TEST_P(WindowForm, OpensAndTellsTheFormTheSamplesAndTheRate) {
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(GetParam()), LogBytes(GetParam(), ScanWords(500, 0)));
  ViewerWindow window;
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(GetParam()))));
  const QString status = window.StatusText();
  EXPECT_TRUE(status.contains(QString::fromStdString(std::string(recording::FormName(GetParam())))));
  EXPECT_TRUE(status.contains("500 samples")) << status.toStdString();
  EXPECT_TRUE(status.contains("1000 Hz")) << status.toStdString();
  EXPECT_EQ(window.Plot()->Last(), 500u);
  EXPECT_TRUE(window.windowTitle().contains(QString::fromStdString(LogName(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Forms, WindowForm, ::testing::ValuesIn(kAllForms), FormTestName);

TEST(ViewerWindow, SaysWhyAFileCannotBeShownAndStaysUsable) {
  testing_support::ScratchDirectory scratch;
  WriteFile("run Raw.bin", LogBytes(RecordingForm::ClearAll, ScanWords(10)));
  ViewerWindow window;
  EXPECT_FALSE(window.OpenFile(Q(scratch.Path() / "run Raw.bin")));
  EXPECT_TRUE(window.StatusText().contains("run Raw.bin cannot be shown"));
  EXPECT_TRUE(window.StatusText().contains("holds the header of a Clear All log")) << window.StatusText().toStdString();
  EXPECT_FALSE(window.OpenFile(Q(scratch.Path() / "nothing here.csv")));
  // A damaged line shows what came before it and says where it stopped.
  std::string bytes = LogBytes(RecordingForm::SingleSample, ScanWords(10, 0));
  bytes.insert(bytes.size() - 5, "x");
  WriteFile(LogName(RecordingForm::SingleSample), bytes);
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(RecordingForm::SingleSample))));
  EXPECT_TRUE(window.StatusText().contains("9 samples"));
  EXPECT_TRUE(window.StatusText().contains("Line 11 is not")) << window.StatusText().toStdString();
}

TEST(ViewerWindow, FollowsAGrowingFileOneWholeSampleAtATime) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(4000, 0);
  const std::string all = LogBytes(RecordingForm::Raw, words);
  const std::string name = LogName(RecordingForm::Raw);
  WriteFile(name, all.substr(0, 4 * 1000));
  ViewerWindow window;
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / name)));
  viewer::PlotView& plot = *window.Plot();
  // Zoomed in on the newest 100 samples: the view moves on with the file.
  plot.SetSpan(900, 1000);
  WriteFile(name, all.substr(4000, 6), std::ios::app);  // a word and a half
  window.Poll();
  EXPECT_EQ(plot.Last(), 1001u);
  EXPECT_EQ(plot.First(), 901u);
  WriteFile(name, all.substr(4006, 4 * 999 - 2), std::ios::app);
  window.Poll();
  EXPECT_EQ(plot.Last(), 2000u);
  EXPECT_EQ(plot.First(), 1900u);
  // Looking back, the view stays where it is.
  plot.SetSpan(0, 100);
  WriteFile(name, all.substr(8000), std::ios::app);
  window.Poll();
  EXPECT_EQ(plot.First(), 0u);
  EXPECT_EQ(plot.Last(), 100u);
  EXPECT_TRUE(window.StatusText().contains("4000 samples"));
}

// The file cut short between two polls while the window is drawn: the
// pointer's readout and a resize read it before any poll. Nothing faults,
// the draw itself notices, and the whole words that remain are shown.
TEST(ViewerWindow, AFileCutShortBeforeThePollIsDrawnAndTold) {
  testing_support::ScratchDirectory scratch;
  const std::string name = LogName(RecordingForm::Raw);
  const auto words = ScanWords(512 * 1024, 0);
  const std::string bytes = LogBytes(RecordingForm::Raw, words);
  const struct {
    std::uintmax_t Cut;
    std::uint64_t Samples;
  } cases[] = {{4096, 1024}, {1000, 250}, {4099, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE("cut to " + std::to_string(c.Cut));
    WriteFile(name, bytes);
    ViewerWindow window;
    window.resize(1000, 600);
    window.show();
    // Drawn only once it is on the (offscreen) screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / name)));
    viewer::PlotView& plot = *window.Plot();
    plot.repaint();
    ASSERT_EQ(plot.Last(), words.size());

    std::filesystem::resize_file(scratch.Path() / name, c.Cut);
    const QRect area = viewer::PlotArea(plot.rect());
    const QPointF end(area.right() - 1, area.center().y());
    QMouseEvent move(QEvent::MouseMove, end, plot.mapToGlobal(end), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &move);
    window.resize(1200, 700);
    plot.repaint();

    const std::string told = "The file shrank from " + std::to_string(bytes.size()) + " to " + std::to_string(c.Cut) +
                             " bytes; showing the " + std::to_string(c.Samples) + " samples that remain.";
    EXPECT_TRUE(window.StatusText().contains(QString::fromStdString(told))) << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusText().contains(QString("   %1 samples").arg(c.Samples))) << window.StatusText().toStdString();
    EXPECT_EQ(plot.First(), 0u);
    EXPECT_EQ(plot.Last(), c.Samples);
    window.Poll();
    EXPECT_EQ(plot.Last(), c.Samples);
    EXPECT_TRUE(window.Following());
    EXPECT_TRUE(window.ExportView(Q(scratch.Path() / "view.png")));
  }
}

// What became of the file at the path, as the status bar tells it, and
// what the plot shows after the poll.
TEST(ViewerWindow, TellsWhatBecameOfTheFileAndShowsOneFileOnly) {
  testing_support::ScratchDirectory scratch;
  const std::string name = LogName(RecordingForm::SingleSample);
  const std::string oldBytes = LogBytes(RecordingForm::SingleSample, ScanWords(3000, 0, 1));
  const std::string newBytes = LogBytes(RecordingForm::SingleSample, ScanWords(7000, 9, 2));
  const struct {
    const char* Name;
    void (*Change)(const std::string& name);
    const char* Told;
    std::uint64_t Samples;
    bool Following;
  } cases[] = {
      {"renamed over it", [](const std::string& shown) { std::filesystem::rename("new", shown); },
       "The file was replaced; reading it again from the start.", 7000, true},
      {"deleted", [](const std::string& shown) { std::filesystem::remove(shown); },
       "The file was deleted; showing what was read.", 3000, false},
      {"copied over in place",
       [](const std::string& shown) {
         std::filesystem::copy_file("new", shown, std::filesystem::copy_options::overwrite_existing);
       },
       "The file was overwritten; reading it again from the start.", 7000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(name, oldBytes);
    WriteFile("new", newBytes);
    ViewerWindow window;
    ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / name)));
    window.Plot()->SetSpan(100, 200);
    c.Change(name);
    window.Poll();
    EXPECT_TRUE(window.StatusText().contains(c.Told)) << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusText().contains(QString("   %1 samples").arg(c.Samples))) << window.StatusText().toStdString();
    EXPECT_EQ(window.Following(), c.Following);
    // A file read anew is shown whole; one kept stays as it was viewed.
    EXPECT_EQ(window.Plot()->First(), c.Samples == 3000 ? 100u : 0u);
    EXPECT_EQ(window.Plot()->Last(), c.Samples == 3000 ? 200u : c.Samples);
    std::filesystem::remove("new");
  }
}

TEST(ViewerWindow, ZoomsAndPansByKeysAndMouse) {
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(RecordingForm::Raw), LogBytes(RecordingForm::Raw, ScanWords(10000, 0)));
  ViewerWindow window;
  window.resize(900, 500);
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(RecordingForm::Raw))));
  viewer::PlotView& plot = *window.Plot();
  const struct {
    Qt::Key Key;
    std::uint64_t First, Last;  // the span before the key ...
    std::uint64_t WantFirst, WantLast;  // ... and after it
  } keys[] = {
      {Qt::Key_Plus, 0, 10000, 1000, 9000},    {Qt::Key_Minus, 1000, 9000, 0, 10000},
      {Qt::Key_Right, 1000, 2000, 1250, 2250}, {Qt::Key_Left, 1000, 2000, 750, 1750},
      {Qt::Key_Left, 100, 1100, 0, 1000},      {Qt::Key_End, 100, 1100, 9000, 10000},
      {Qt::Key_Home, 5000, 6000, 0, 1000},     {Qt::Key_F, 5000, 6000, 0, 10000},
  };
  for (const auto& k : keys) {
    plot.SetSpan(k.First, k.Last);
    QTest::keyClick(&plot, k.Key);
    EXPECT_EQ(plot.First(), k.WantFirst) << "key " << k.Key;
    EXPECT_EQ(plot.Last(), k.WantLast) << "key " << k.Key;
  }
  // The wheel zooms around the pointer: at the plot's left edge the start stays.
  plot.SetSpan(2000, 4000);
  const QRect area = viewer::PlotArea(plot.rect());
  const QPointF left(area.left(), area.center().y());
  QWheelEvent wheel(left, plot.mapToGlobal(left), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&plot, &wheel);
  EXPECT_EQ(plot.First(), 2000u);
  EXPECT_EQ(plot.Last(), 3600u);
  // Dragging half the plot's width to the left moves on by half the span.
  QTest::mousePress(&plot, Qt::LeftButton, {}, area.center());
  QMouseEvent move(QEvent::MouseMove, QPointF(area.center().x() - area.width() / 2.0, area.center().y()),
                   plot.mapToGlobal(QPointF(area.center())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&plot, &move);
  QTest::mouseRelease(&plot, Qt::LeftButton, {}, area.center());
  EXPECT_NEAR(static_cast<double>(plot.First()), 2800, 3);
  EXPECT_EQ(plot.Last() - plot.First(), 1600u);
}

TEST(ViewerWindow, ReadsOutTheSampleUnderThePointer) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(100, 0);
  WriteFile(LogName(RecordingForm::Raw), LogBytes(RecordingForm::Raw, words));
  ViewerWindow window;
  window.resize(900, 500);
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(RecordingForm::Raw))));
  viewer::PlotView& plot = *window.Plot();
  QSignalSpy readouts(&plot, &viewer::PlotView::Readout);
  const QRect area = viewer::PlotArea(plot.rect());
  // The middle of sample 50's column.
  const QPointF at(area.left() + area.width() * 50.5 / 100, area.center().y());
  QMouseEvent move(QEvent::MouseMove, at, plot.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&plot, &move);
  ASSERT_EQ(readouts.count(), 1);
  const auto sample = Decoded(words[50]);
  EXPECT_EQ(readouts.at(0).at(0).toString(), QString("Sample 50   t = 0.05 s   channel %1: %2 counts")
                                                 .arg(sample.Channel)
                                                 .arg(sample.Counts));
}

TEST(ViewerWindow, OpensAFileDroppedOnIt) {
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(RecordingForm::ClearAll), LogBytes(RecordingForm::ClearAll, ScanWords(77)));
  ViewerWindow window;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Q(scratch.Path() / LogName(RecordingForm::ClearAll)))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  EXPECT_TRUE(window.StatusText().contains("77 samples")) << window.StatusText().toStdString();
}

// Channel 0 steady at +1000, channel 1 at -1000, an invalid word every 500
// samples: the exported picture holds two flat lines of the channels'
// colours, 0 above 1, and red marks exactly under the invalid words.
TEST(ViewerWindow, ExportedPictureShowsTheKnownTraces) {
  testing_support::ScratchDirectory scratch;
  constexpr std::uint64_t kWords = 10'000;
  std::vector<std::uint32_t> words;
  for (std::uint64_t i = 0; i < kWords; ++i) {
    if (i % 500 == 250) {
      words.push_back(0x80000000u);
    } else {
      words.push_back(i % 2 == 0 ? 1000u : (1u << 20) | 0xFC18u);  // -1000
    }
  }
  WriteFile(LogName(RecordingForm::Raw), LogBytes(RecordingForm::Raw, words));
  ViewerWindow window;
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(RecordingForm::Raw))));
  const QString png = Q(scratch.Path() / "view.png");
  ASSERT_TRUE(window.ExportView(png));
  const QImage image(png);
  ASSERT_EQ(image.size(), window.Plot()->size());
  const QRect area = viewer::PlotArea(image.rect());

  // The row where a colour fills (nearly) the whole plot width, or -1.
  const auto rowOf = [&](const QColor& color) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      int count = 0;
      for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == color;
      if (count >= area.width() - 2) return y;
    }
    return -1;
  };
  const int row0 = rowOf(viewer::ChannelColor(0));
  const int row1 = rowOf(viewer::ChannelColor(1));
  ASSERT_GE(row0, 0);
  ASSERT_GE(row1, 0);
  EXPECT_LT(row0, row1);
  // The fitted range puts +1000 and -1000 near the top and the bottom.
  EXPECT_LT(row0 - area.top(), area.height() / 10);
  EXPECT_LT(area.bottom() - row1, area.height() / 10);

  const int markRow = area.bottom() - 2;
  for (int x = area.left(); x <= area.right(); ++x) {
    const auto column = static_cast<std::uint64_t>(x - area.left());
    const std::uint64_t first = column * kWords / static_cast<std::uint64_t>(area.width());
    const std::uint64_t last = (column + 1) * kWords / static_cast<std::uint64_t>(area.width());
    bool invalidInColumn = false;
    for (std::uint64_t w = first; w < last + 1 && w < kWords; ++w) {
      // Column j holds w with w * width / words == j.
      if (w * static_cast<std::uint64_t>(area.width()) / kWords == column && w % 500 == 250) invalidInColumn = true;
    }
    EXPECT_EQ(image.pixelColor(x, markRow) == viewer::kInvalidMarkColor, invalidInColumn) << "column " << column;
  }

  // Hidden in the channel list, channel 0 is gone from the picture.
  window.ChannelList()->item(0)->setCheckState(Qt::Unchecked);
  ASSERT_TRUE(window.ExportView(png));
  const QImage hidden(png);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      ASSERT_NE(hidden.pixelColor(x, y), viewer::ChannelColor(0)) << x << "," << y;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (test discovery at build time) needs no window system.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
