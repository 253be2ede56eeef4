// logview's window, offscreen: opening, refusing, following a growing file,
// a file cut short, replaced or deleted under it, the keys and the mouse,
// dropped files, and the exported picture checked pixel by pixel against
// traces of known samples.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

#include "MarkerCase.h"
#include "format/Calibration.h"
#include "platform/Env.h"
#include "recording/RecordingFiles.h"
#include "support/FileTimesEnv.h"
#include "support/ScratchDirectory.h"
#include "recording/IndexWorker.h"
#include "viewer/qt/PlotPainter.h"
#include "viewer/qt/PlotView.h"
#include "recording/Recording.h"
#include "viewer/qt/ViewerWindow.h"

// Failure messages that show the text compared.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {
using viewer::ViewerWindow;
using namespace recording_test;

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

const QColor kInvalidMarkColor = viewer::ToColor(viewer::kInvalidMarkRgb);

// The plot's view changed as the window changes it (the control, then the
// widget told), and read back.
void SetSpan(viewer::PlotView& plot, std::uint64_t first, std::uint64_t last) {
  plot.Control().SetSpan(first, last);
  plot.ViewChanged();
}

void SetOverlaid(viewer::PlotView& plot, bool overlaid) {
  plot.Control().SetMode(overlaid ? viewer::PlotMode::Overlaid : viewer::PlotMode::Lanes);
  plot.ViewChanged();
}

bool Overlaid(const viewer::PlotView& plot) { return plot.Control().Mode() == viewer::PlotMode::Overlaid; }

QRect TracesArea(const viewer::PlotView& plot) { return viewer::ToQRect(plot.Control().TracesArea()); }

// A window of `size` showing a Raw log of `words` words without invalid ones.
bool OpenRawLog(ViewerWindow& window, const testing_support::ScratchDirectory& scratch, std::size_t words, QSize size) {
  WriteFile(LogName(format::lfRaw), LogBytes(format::lfRaw, ScanWords(words, 0)));
  window.resize(size);
  return window.OpenFile(Q(scratch.Path() / LogName(format::lfRaw)));
}

class WindowForm : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(WindowForm, OpensAndTellsTheFormTheSamplesAndTheRate) {
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(GetParam()), LogBytes(GetParam(), ScanWords(500, 0)));
  ViewerWindow window(platform::DefaultEnv());
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(GetParam()))));
  const QString status = window.StatusText();
  EXPECT_TRUE(status.contains(QString::fromStdString(std::string(format::FormName(GetParam())))));
  EXPECT_TRUE(status.contains("500 samples")) << status.toStdString();
  EXPECT_TRUE(status.contains("1000 Hz")) << status.toStdString();
  EXPECT_EQ(window.Plot()->Control().Last(), 500u);
  EXPECT_TRUE(window.windowTitle().contains(QString::fromStdString(LogName(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Forms, WindowForm, ::testing::ValuesIn(kAllForms), FormTestName);

TEST(ViewerWindow, SaysWhyAFileCannotBeShownAndStaysUsable) {
  testing_support::ScratchDirectory scratch;
  WriteFile("run Raw.bin", LogBytes(format::lfClearAll, ScanWords(10)));
  ViewerWindow window(platform::DefaultEnv());
  EXPECT_FALSE(window.OpenFile(Q(scratch.Path() / "run Raw.bin")));
  EXPECT_TRUE(window.StatusText().contains("run Raw.bin cannot be shown"));
  EXPECT_TRUE(window.StatusText().contains("holds the header of a Clear All log")) << window.StatusText().toStdString();
  EXPECT_FALSE(window.OpenFile(Q(scratch.Path() / "nothing here.csv")));
  // A damaged line shows what came before it and says where it stopped.
  std::string bytes = LogBytes(format::lfSingleSample, ScanWords(10, 0));
  bytes.insert(bytes.size() - 5, "x");
  WriteFile(LogName(format::lfSingleSample), bytes);
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(format::lfSingleSample))));
  EXPECT_TRUE(window.StatusText().contains("9 samples"));
  EXPECT_TRUE(window.StatusText().contains("Line 11 is not")) << window.StatusText().toStdString();
}

// A file too large to read at once is shown at once: its whole length, the
// indexing's progress, and a window that zooms, hides channels, exports
// and closes while the worker reads.
TEST(ViewerWindow, ShowsALargeFileAtOnceAndStaysUsableWhileItIndexes) {
  testing_support::ScratchDirectory scratch;
  const std::size_t words = (4 * recording::IndexWorker::kSampledBlocks + 300) * recording::Recording::kRawBlockWords;
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, LogBytes(format::lfRaw, ScanWords(words), 8192));
  ViewerWindow window(platform::DefaultEnv());
  window.resize(900, 500);
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / name)));
  EXPECT_TRUE(window.StatusText().contains("indexing")) << window.StatusText().toStdString();
  viewer::PlotView& plot = *window.Plot();
  EXPECT_EQ(plot.Control().Last(), words);
  QTest::keyClick(&plot, Qt::Key_Plus);
  EXPECT_LT(plot.Control().Last() - plot.Control().First(), words);
  window.ChannelList()->item(3)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(plot.Control().ShownChannels(), 0xF7);
  EXPECT_TRUE(window.ExportView(Q(scratch.Path() / "during.png")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.StatusText().contains("indexing"); }, 60000))
      << window.StatusText().toStdString();
  EXPECT_TRUE(window.StatusText().contains(QString("%1 samples").arg(words))) << window.StatusText().toStdString();

  // Closed, or given another file, while its worker reads: it stops.
  for (int i = 0; i < 2; ++i) {
    ViewerWindow closing(platform::DefaultEnv());
    ASSERT_TRUE(closing.OpenFile(Q(scratch.Path() / name)));
    ASSERT_TRUE(closing.StatusText().contains("indexing"));
    if (i == 1) {
      WriteFile("small Raw.bin", LogBytes(format::lfRaw, ScanWords(100)));
      ASSERT_TRUE(closing.OpenFile(Q(scratch.Path() / "small Raw.bin")));
      EXPECT_FALSE(closing.StatusText().contains("indexing"));
    }
  }
}

TEST(ViewerWindow, FollowsAGrowingFileOneWholeSampleAtATime) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(4000, 0);
  const std::string all = LogBytes(format::lfRaw, words);
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, all.substr(0, 4 * 1000));
  ViewerWindow window(platform::DefaultEnv());
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / name)));
  viewer::PlotView& plot = *window.Plot();
  // Zoomed in on the newest 100 samples: the view moves on with the file.
  SetSpan(plot, 900, 1000);
  WriteFile(name, all.substr(4000, 6), std::ios::app);  // a word and a half
  window.Poll();
  EXPECT_EQ(plot.Control().Last(), 1001u);
  EXPECT_EQ(plot.Control().First(), 901u);
  WriteFile(name, all.substr(4006, 4 * 999 - 2), std::ios::app);
  window.Poll();
  EXPECT_EQ(plot.Control().Last(), 2000u);
  EXPECT_EQ(plot.Control().First(), 1900u);
  // Looking back, the view stays where it is.
  SetSpan(plot, 0, 100);
  WriteFile(name, all.substr(8000), std::ios::app);
  window.Poll();
  EXPECT_EQ(plot.Control().First(), 0u);
  EXPECT_EQ(plot.Control().Last(), 100u);
  EXPECT_TRUE(window.StatusText().contains("4000 samples"));
}

// The file cut short between two polls while the window is drawn: the
// pointer's readout and a resize read it before any poll. Nothing faults,
// the draw itself notices, and the whole words that remain are shown.
TEST(ViewerWindow, AFileCutShortBeforeThePollIsDrawnAndTold) {
  testing_support::ScratchDirectory scratch;
  const std::string name = LogName(format::lfRaw);
  const auto words = ScanWords(512 * 1024, 0);
  const std::string bytes = LogBytes(format::lfRaw, words);
  const struct {
    std::uintmax_t Cut;
    std::uint64_t Samples;
  } cases[] = {{4096, 1024}, {1000, 250}, {4099, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE("cut to " + std::to_string(c.Cut));
    WriteFile(name, bytes);
    ViewerWindow window(platform::DefaultEnv());
    window.resize(1000, 600);
    window.show();
    // Drawn only once it is on the (offscreen) screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / name)));
    viewer::PlotView& plot = *window.Plot();
    plot.repaint();
    ASSERT_EQ(plot.Control().Last(), words.size());

    std::filesystem::resize_file(scratch.Path() / name, c.Cut);
    const QRect area = TracesArea(plot);
    const QPointF end(area.right() - 1, area.center().y());
    QMouseEvent move(QEvent::MouseMove, end, plot.mapToGlobal(end), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &move);
    window.resize(1200, 700);
    plot.repaint();

    const std::string told = "The file shrank from " + std::to_string(bytes.size()) + " to " + std::to_string(c.Cut) +
                             " bytes; showing the " + std::to_string(c.Samples) + " samples that remain.";
    EXPECT_TRUE(window.StatusText().contains(QString::fromStdString(told))) << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusText().contains(QString("   %1 samples").arg(c.Samples))) << window.StatusText().toStdString();
    EXPECT_EQ(plot.Control().First(), 0u);
    EXPECT_EQ(plot.Control().Last(), c.Samples);
    window.Poll();
    EXPECT_EQ(plot.Control().Last(), c.Samples);
    EXPECT_TRUE(window.Following());
    EXPECT_TRUE(window.ExportView(Q(scratch.Path() / "view.png")));
  }
}

// What became of the file at the path, as the status bar tells it, and
// what the plot shows after the poll.
TEST(ViewerWindow, TellsWhatBecameOfTheFileAndShowsOneFileOnly) {
  testing_support::ScratchDirectory scratch;
  const std::string name = LogName(format::lfSingleSample);
  const std::string oldBytes = LogBytes(format::lfSingleSample, ScanWords(3000, 0, 1));
  const std::string newBytes = LogBytes(format::lfSingleSample, ScanWords(7000, 9, 2));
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
    ViewerWindow window(platform::DefaultEnv());
    ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / name)));
    SetSpan(*window.Plot(), 100, 200);
    c.Change(name);
    window.Poll();
    EXPECT_TRUE(window.StatusText().contains(c.Told)) << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusText().contains(QString("   %1 samples").arg(c.Samples))) << window.StatusText().toStdString();
    EXPECT_EQ(window.Following(), c.Following);
    // A file read anew is shown whole; one kept stays as it was viewed.
    EXPECT_EQ(window.Plot()->Control().First(), c.Samples == 3000 ? 100u : 0u);
    EXPECT_EQ(window.Plot()->Control().Last(), c.Samples == 3000 ? 200u : c.Samples);
    std::filesystem::remove("new");
  }
}

// A file written over in place at its own size (a million words: many
// blocks to a column, drawn from the index alone), the markers placed over
// the stretch written: the second poll to find its time moved reads it
// again and says so, and the plot and the markers' figures are then those
// of a window that opens the file as it is now.
TEST(ViewerWindow, AFileWrittenOverInPlaceIsReadAgainAndTold) {
  testing_support::ScratchDirectory scratch;
  const std::string name = LogName(format::lfRaw);
  WriteFile(name, LogBytes(format::lfRaw, ScanWords(1000000, 0)));
  testing_support::FileTimesEnv env;
  ViewerWindow window(env);
  ViewerWindow fresh(platform::DefaultEnv());
  const auto openWithMarkers = [&](ViewerWindow& shown) {
    shown.resize(900, 500);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    ASSERT_TRUE(shown.OpenFile(Q(scratch.Path() / name)));
    // A click with Ctrl and one with Shift, at three and at seven tenths.
    viewer::PlotView& plot = *shown.Plot();
    const QRect area = TracesArea(plot);
    const int y = area.top() + area.height() / 3;
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::ControlModifier, QPoint(area.left() + area.width() * 3 / 10, y));
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::ShiftModifier, QPoint(area.left() + area.width() * 7 / 10, y));
    ASSERT_TRUE(plot.Control().PlacedMarkers().Both());
  };
  openWithMarkers(window);
  const QString before = window.MeasurementText();

  WriteOverInPlace(scratch.Path() / name, 4 * 250000, 4 * 500000);
  env.Touch();
  window.Poll();
  EXPECT_FALSE(window.StatusText().contains("overwritten")) << window.StatusText().toStdString();
  window.Poll();
  EXPECT_TRUE(window.StatusText().contains("The file was overwritten; reading it again from the start."))
      << window.StatusText().toStdString();
  openWithMarkers(fresh);
  EXPECT_NE(window.MeasurementText(), before);
  EXPECT_EQ(window.MeasurementText(), fresh.MeasurementText());
  EXPECT_EQ(window.Plot()->Render(), fresh.Plot()->Render());
}

TEST(ViewerWindow, ZoomsAndPansByKeysAndMouse) {
  testing_support::ScratchDirectory scratch;
  ViewerWindow window(platform::DefaultEnv());
  ASSERT_TRUE(OpenRawLog(window, scratch, 10000, QSize(900, 500)));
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
    SetSpan(plot, k.First, k.Last);
    QTest::keyClick(&plot, k.Key);
    EXPECT_EQ(plot.Control().First(), k.WantFirst) << "key " << k.Key;
    EXPECT_EQ(plot.Control().Last(), k.WantLast) << "key " << k.Key;
  }
  // The wheel zooms around the pointer: at the plot's left edge the start stays.
  SetSpan(plot, 2000, 4000);
  const QRect area = TracesArea(plot);
  const QPointF left(area.left(), area.center().y());
  QWheelEvent wheel(left, plot.mapToGlobal(left), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&plot, &wheel);
  EXPECT_EQ(plot.Control().First(), 2000u);
  EXPECT_EQ(plot.Control().Last(), 3600u);
  // Dragging half the plot's width to the left moves on by half the span.
  QTest::mousePress(&plot, Qt::LeftButton, {}, area.center());
  QMouseEvent move(QEvent::MouseMove, QPointF(area.center().x() - area.width() / 2.0, area.center().y()),
                   plot.mapToGlobal(QPointF(area.center())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&plot, &move);
  QTest::mouseRelease(&plot, Qt::LeftButton, {}, area.center());
  EXPECT_NEAR(static_cast<double>(plot.Control().First()), 2800, 3);
  EXPECT_EQ(plot.Control().Last() - plot.Control().First(), 1600u);
}

// Overlaid, the readout tells the word under the pointer, of whatever
// channel; in lanes, the lane's channel's sample nearest the pointer, and
// which lane it is. Each with its time from the start and its clock time,
// and its value in volts of the name's range (±5V) and in counts; in
// counts alone once V switches to counts.
TEST(ViewerWindow, ReadsOutTheSampleUnderThePointer) {
  testing_support::ScratchDirectory scratch;
  const auto words = ScanWords(100, 0);
  WriteFile(LogName(format::lfRaw), LogBytes(format::lfRaw, words));
  ViewerWindow window(platform::DefaultEnv());
  window.resize(900, 500);
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(format::lfRaw))));
  viewer::PlotView& plot = *window.Plot();
  QSignalSpy readouts(&plot, &viewer::PlotView::Readout);
  const auto pointAt = [&](const QPointF& at) {
    QMouseEvent move(QEvent::MouseMove, at, plot.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &move);
    return readouts.empty() ? QString() : readouts.last().at(0).toString();
  };
  SetOverlaid(plot, true);
  const QRect area = TracesArea(plot);
  // The middle of sample 50's column.
  const auto sample = format::SampleOfWord(words[50]);
  const auto volts = [](int counts) {
    return QString::fromStdString(format::Calibration::ForRange(1)->VoltsText(counts));
  };
  EXPECT_EQ(pointAt(QPointF(area.left() + area.width() * 50.5 / 100, area.center().y())),
            QString("Sample 50   t = 0.05 s   2024-01-02 03:04:05.050   channel %1: %2   %3 counts")
                .arg(sample.Channel)
                .arg(volts(sample.Counts))
                .arg(sample.Counts));
  QTest::keyClick(&plot, Qt::Key_V);
  const QRect countsArea = TracesArea(plot);
  EXPECT_EQ(pointAt(QPointF(countsArea.left() + countsArea.width() * 50.5 / 100, countsArea.center().y())),
            QString("Sample 50   t = 0.05 s   2024-01-02 03:04:05.050   channel %1: %2 counts")
                .arg(sample.Channel)
                .arg(sample.Counts));
  QTest::keyClick(&plot, Qt::Key_V);

  SetOverlaid(plot, false);
  const viewer::PlotLayout layout = plot.Control().Layout();
  ASSERT_EQ(layout.Lanes.size(), 8u);
  const QRect lanesArea = TracesArea(plot);
  for (unsigned c = 0; c < 8; ++c) {
    // Channel c's samples are the words w with w % 8 == c: the nearest to
    // 50, the earlier of two as near.
    std::uint64_t nearest = 0;
    for (std::uint64_t w = 0; w < 100; ++w) {
      const auto distance = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; };
      if (w % 8 == c && (nearest % 8 != c || distance(w, 50) < distance(nearest, 50))) nearest = w;
    }
    const viewer::Box& lane = layout.Lanes[c].Area;
    const QPointF at(lanesArea.left() + lanesArea.width() * 50.5 / 100, lane.Top + lane.Height / 2);
    const int counts = format::SampleOfWord(words[nearest]).Counts;
    EXPECT_EQ(pointAt(at), QString("Channel %1 lane   Sample %2   t = %3 s   2024-01-02 03:04:05.%4   %5   %6 counts")
                               .arg(c)
                               .arg(nearest)
                               .arg(static_cast<double>(nearest) / 1000, 0, 'g', 9)
                               .arg(nearest, 3, 10, QChar('0'))
                               .arg(volts(counts))
                               .arg(counts));
  }
  // Under the lanes, in the strip of invalid words' marks: the word itself.
  EXPECT_TRUE(pointAt(QPointF(lanesArea.left() + lanesArea.width() * 50.5 / 100, lanesArea.bottom() - 1))
                  .startsWith("Sample 50   t = 0.05 s   2024-01-02 03:04:05.050   channel "));

  // Channel 5's words invalid from sample 40 on: its last sample, 37, is
  // read out near it, and none far from it (more than a few scans away).
  std::vector<std::uint32_t> ending = words;
  for (std::size_t w = 40; w < ending.size(); ++w) {
    if (w % 8 == 5) ending[w] = 0x80000000u;
  }
  WriteFile(LogName(format::lfRaw), LogBytes(format::lfRaw, ending));
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(format::lfRaw))));
  const viewer::Box lane5 = plot.Control().Layout().Lanes[5].Area;
  EXPECT_EQ(pointAt(QPointF(lanesArea.left() + lanesArea.width() * 60.5 / 100, lane5.Top + lane5.Height / 2)),
            QString("Channel 5 lane   Sample 37   t = 0.037 s   2024-01-02 03:04:05.037   %1   %2 counts")
                .arg(volts(format::SampleOfWord(words[37]).Counts))
                .arg(format::SampleOfWord(words[37]).Counts));
  EXPECT_EQ(pointAt(QPointF(lanesArea.left() + lanesArea.width() * 90.5 / 100, lane5.Top + lane5.Height / 2)),
            "Channel 5 lane   Sample 90   t = 0.09 s   2024-01-02 03:04:05.090   no channel 5 sample here");
}

// Shift and the wheel zoom the counts of the lane under the pointer around
// the pointer; Ctrl+Shift and the wheel, or the keys, those of every lane;
// F fits them all again. The span of samples stays.
TEST(ViewerWindow, ZoomsTheCountsOfOneLaneOrOfEveryLane) {
  testing_support::ScratchDirectory scratch;
  ViewerWindow window(platform::DefaultEnv());
  ASSERT_TRUE(OpenRawLog(window, scratch, 8000, QSize(900, 600)));
  viewer::PlotView& plot = *window.Plot();
  SetSpan(plot, 1000, 5000);
  const auto span = [](const viewer::Lane& lane) { return lane.Counts.High - lane.Counts.Low; };
  const auto wheel = [&](const QPointF& at, QPoint delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, plot.mapToGlobal(at), {}, delta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &event);
  };
  const viewer::PlotLayout fitted = plot.Control().Layout();
  ASSERT_EQ(fitted.Lanes.size(), 8u);
  const viewer::Box lane2 = fitted.Lanes[2].Area;
  const QPointF at(fitted.Area.Left + fitted.Area.Width / 2, lane2.Top + lane2.Height / 4);
  const double countsAt = fitted.Lanes[2].CountsAt(at.y());

  // Lane 2 alone, the counts under the pointer staying under it; a wheel
  // turned sideways by Shift (as some systems do) zooms the same.
  for (const QPoint delta : {QPoint(0, 120), QPoint(120, 0)}) {
    plot.Control().ShowAll();
    SetSpan(plot, 1000, 5000);
    wheel(at, delta, Qt::ShiftModifier);
    const viewer::PlotLayout zoomed = plot.Control().Layout();
    EXPECT_NEAR(span(zoomed.Lanes[2]), span(fitted.Lanes[2]) / 1.25, 1e-6);
    EXPECT_NEAR(zoomed.Lanes[2].CountsAt(at.y()), countsAt, 1e-6);
    EXPECT_TRUE(zoomed.Lanes[2].Held);
    for (std::size_t i = 0; i < 8; ++i) {
      if (i == 2) continue;
      EXPECT_EQ(zoomed.Lanes[i].Counts, fitted.Lanes[i].Counts) << i;
      EXPECT_FALSE(zoomed.Lanes[i].Held) << i;
    }
    EXPECT_EQ(plot.Control().First(), 1000u);
    EXPECT_EQ(plot.Control().Last(), 5000u);
  }
  // Held while the view pans.
  const viewer::CountsRange held = plot.Control().Layout().Lanes[2].Counts;
  QTest::keyClick(&plot, Qt::Key_Right);
  EXPECT_EQ(plot.Control().Layout().Lanes[2].Counts, held);

  // Every lane: Ctrl+Shift and the wheel, the keys, the View menu.
  const struct {
    const char* Name;
    std::function<void()> Do;
    double Factor;
  } everyLane[] = {
      {"Ctrl+Shift+wheel", [&] { wheel(at, QPoint(0, -120), Qt::ShiftModifier | Qt::ControlModifier); }, 0.8},
      {"Ctrl+Shift+Up", [&] { QTest::keyClick(&plot, Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier); }, 1.25},
      {"Ctrl+Shift+Down", [&] { QTest::keyClick(&plot, Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier); }, 0.8},
      // Shift+Up with the pointer on no lane.
      {"Shift+Up", [&] { QTest::keyClick(&plot, Qt::Key_Up, Qt::ShiftModifier); }, 1.25},
      {"View > Zoom In Vertically",
       [&] {
         for (QAction* action : window.findChildren<QAction*>()) {
           if (action->text() == "Zoom In &Vertically") action->trigger();
         }
       },
       1.25},
  };
  for (const auto& how : everyLane) {
    SCOPED_TRACE(how.Name);
    const viewer::PlotLayout before = plot.Control().Layout();
    how.Do();
    const viewer::PlotLayout after = plot.Control().Layout();
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_NEAR(span(after.Lanes[i]), span(before.Lanes[i]) / how.Factor, 1e-6) << i;
      EXPECT_NEAR(after.Lanes[i].Counts.Low + after.Lanes[i].Counts.High,
                  before.Lanes[i].Counts.Low + before.Lanes[i].Counts.High, 1e-6)
          << i;
    }
  }

  // Overlaid, the one plot's counts.
  SetOverlaid(plot, true);
  const viewer::PlotLayout overlaid = plot.Control().Layout();
  wheel(QPointF(overlaid.Area.Left + 10, overlaid.Area.Top + 10), QPoint(0, 240), Qt::ShiftModifier);
  EXPECT_NEAR(span(plot.Control().Layout().Lanes[0]), span(overlaid.Lanes[0]) / 1.25 / 1.25, 1e-6);
  SetOverlaid(plot, false);

  // F: everything shown, every lane fitted to it again.
  QTest::keyClick(&plot, Qt::Key_F);
  EXPECT_EQ(plot.Control().CountsZoom(), viewer::VerticalZoom{});
  SetSpan(plot, 1000, 5000);
  const viewer::PlotLayout refitted = plot.Control().Layout();
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(refitted.Lanes[i].Counts, fitted.Lanes[i].Counts) << i;
    EXPECT_FALSE(refitted.Lanes[i].Held) << i;
  }
}

TEST(ViewerWindow, OverlaysTheTracesByKeyOrMenuAndBack) {
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(format::lfRaw), LogBytes(format::lfRaw, ScanWords(800, 0)));
  ViewerWindow window(platform::DefaultEnv());
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(format::lfRaw))));
  viewer::PlotView& plot = *window.Plot();
  auto* action = window.findChild<QAction*>("OverlaidTracesAction");
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->isCheckable());
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_O));
  // Lanes by default.
  EXPECT_FALSE(Overlaid(plot));
  EXPECT_FALSE(action->isChecked());
  EXPECT_EQ(plot.Control().Layout().Lanes.size(), 8u);

  QTest::keyClick(&plot, Qt::Key_O);
  EXPECT_TRUE(Overlaid(plot));
  EXPECT_TRUE(action->isChecked());
  EXPECT_EQ(plot.Control().Layout().Lanes.size(), 1u);
  action->trigger();
  EXPECT_FALSE(Overlaid(plot));
  EXPECT_FALSE(action->isChecked());
  EXPECT_EQ(plot.Control().Layout().Lanes.size(), 8u);
  action->trigger();
  QTest::keyClick(&plot, Qt::Key_O);
  EXPECT_FALSE(Overlaid(plot));
  EXPECT_FALSE(action->isChecked());
}

// The markers as the operator sets them: a click with Ctrl for A, with
// Shift for B, then Ctrl+Right twice moving B; the measurements under the
// plot are the ones worked out from the file's samples, as on Windows
// (tests/viewer/win32/MarkerInputTest.cpp). The volts item and its key.
TEST(ViewerWindow, MeasuresBetweenTheMarkersTheOperatorPlaces) {
  using namespace viewer_test;
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(format::lfRaw), LogBytes(format::lfRaw, MarkerWords()));
  ViewerWindow window(platform::DefaultEnv());
  window.resize(900, 500);
  // Shown, so that the plot takes its place in the window.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(format::lfRaw))));
  viewer::PlotView& plot = *window.Plot();
  EXPECT_EQ(window.MeasurementText(), "");
  const QRect area = TracesArea(plot);
  // A sample per column.
  SetSpan(plot, kMarkerFirst, kMarkerFirst + static_cast<std::uint64_t>(area.width()));
  const int y = area.top() + area.height() / 3;
  QTest::mouseClick(&plot, Qt::LeftButton, Qt::ControlModifier,
                    QPoint(area.left() + static_cast<int>(kMarkerA - kMarkerFirst), y));
  QTest::mouseClick(&plot, Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(area.left() + static_cast<int>(kMarkerBClicked - kMarkerFirst), y));
  QTest::keyClick(&plot, Qt::Key_Right, Qt::ControlModifier);
  QTest::keyClick(&plot, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(plot.Control().First(), kMarkerFirst);
  EXPECT_EQ(window.MeasurementText().toStdString(), MarkerMeasurement(kMarkerA, kMarkerB));
  // The lines drawn at their columns.
  const QImage image = plot.Render();
  const QRect shown = TracesArea(plot);
  EXPECT_EQ(image.pixelColor(shown.left() + static_cast<int>(kMarkerA - kMarkerFirst), y), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(shown.left() + static_cast<int>(kMarkerB - kMarkerFirst), y), QColor(0, 0, 0));

  auto* volts = window.findChild<QAction*>("ValuesInVoltsAction");
  ASSERT_NE(volts, nullptr);
  EXPECT_TRUE(volts->isChecked());
  QTest::keyClick(&plot, Qt::Key_V);
  EXPECT_FALSE(volts->isChecked());
  EXPECT_TRUE(window.MeasurementText().contains("in counts"));
  QTest::keyClick(&plot, Qt::Key_C);
  EXPECT_TRUE(window.MeasurementText().startsWith("A not placed   B not placed")) << window.MeasurementText().toStdString();
  QTest::keyClick(&plot, Qt::Key_M);
  EXPECT_EQ(window.MeasurementText(), "");
}

TEST(ViewerWindow, OpensAFileDroppedOnIt) {
  testing_support::ScratchDirectory scratch;
  WriteFile(LogName(format::lfClearAll), LogBytes(format::lfClearAll, ScanWords(77)));
  ViewerWindow window(platform::DefaultEnv());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Q(scratch.Path() / LogName(format::lfClearAll)))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  EXPECT_TRUE(window.StatusText().contains("77 samples")) << window.StatusText().toStdString();
}

// Channel 0 steady at +1000, channel 1 at -1000, an invalid word every 500
// samples, the traces overlaid in one plot: the exported picture holds two
// flat lines of the channels' colours, 0 above 1, and red marks exactly
// under the invalid words.
TEST(ViewerWindow, ExportedOverlaidPictureShowsTheKnownTraces) {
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
  WriteFile(LogName(format::lfRaw), LogBytes(format::lfRaw, words));
  ViewerWindow window(platform::DefaultEnv());
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(format::lfRaw))));
  window.findChild<QAction*>("OverlaidTracesAction")->trigger();
  ASSERT_TRUE(Overlaid(*window.Plot()));
  const QString png = Q(scratch.Path() / "view.png");
  ASSERT_TRUE(window.ExportView(png));
  const QImage image(png);
  ASSERT_EQ(image.size(), window.Plot()->size());
  const QRect area = TracesArea(*window.Plot());

  // The row where a colour fills (nearly) the whole plot width, or -1.
  const auto rowOf = [&](const QColor& color) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      int count = 0;
      for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == color;
      if (count >= area.width() - 2) return y;
    }
    return -1;
  };
  const int row0 = rowOf(viewer::ToColor(viewer::ChannelRgb(0)));
  const int row1 = rowOf(viewer::ToColor(viewer::ChannelRgb(1)));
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
    EXPECT_EQ(image.pixelColor(x, markRow) == kInvalidMarkColor, invalidInColumn) << "column " << column;
  }

  // Hidden in the channel list, channel 0 is gone from the picture.
  window.ChannelList()->item(0)->setCheckState(Qt::Unchecked);
  ASSERT_TRUE(window.ExportView(png));
  const QImage hidden(png);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      ASSERT_NE(hidden.pixelColor(x, y), viewer::ToColor(viewer::ChannelRgb(0))) << x << "," << y;
    }
  }
}

// Seven channels of known shapes (channel 6 is not in the recording) and an
// invalid word every 500 samples, each channel in its lane: in the exported
// picture each trace is in its channel's colour inside its lane's frame and
// nowhere else but its lane's name, fills its lane (its own scale) or, flat,
// runs along its middle; the gaps between lanes are empty; the red marks
// stand under the lanes exactly below the invalid words. A hidden channel
// gives up its lane.
TEST(ViewerWindow, ExportedPictureShowsEachChannelInItsLane) {
  testing_support::ScratchDirectory scratch;
  constexpr std::uint64_t kWords = 16'000;
  const auto triangle = [](std::uint64_t k, std::uint64_t period, int low, int high) {
    const auto phase = static_cast<double>(k % period) / static_cast<double>(period);
    return static_cast<int>(std::lround(low + (high - low) * (phase < 0.5 ? 2 * phase : 2 - 2 * phase)));
  };
  const unsigned order[] = {0, 1, 2, 3, 4, 5, 7};
  const int flat[8] = {0, 0, 0, 100, -1000, 0, 0, 0};
  std::vector<std::uint32_t> words;
  for (std::uint64_t i = 0; words.size() < kWords; ++i) {
    if (words.size() % 500 == 250) {
      words.push_back(0x80000000u);
      continue;
    }
    const unsigned c = order[i % 7];
    const std::uint64_t k = i / 7;  // the channel's own sample count
    int counts = 0;
    switch (c) {
      case 0: counts = triangle(k, 300, 0, 100); break;
      case 1: counts = triangle(k, 500, -30000, 30000); break;
      case 2: counts = (k / 200) % 2 == 0 ? -5 : 5; break;
      case 5: counts = triangle(k, 700, -20050, -19950); break;
      case 7: counts = static_cast<int>(-32768 + static_cast<std::int64_t>(k) * 65535 / static_cast<std::int64_t>(kWords / 7)); break;
      default: counts = flat[c]; break;
    }
    words.push_back(c << 20 | static_cast<std::uint16_t>(counts));
  }
  WriteFile(LogName(format::lfRaw), LogBytes(format::lfRaw, words));
  ViewerWindow window(platform::DefaultEnv());
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(window.OpenFile(Q(scratch.Path() / LogName(format::lfRaw))));
  viewer::PlotView& plot = *window.Plot();
  ASSERT_FALSE(Overlaid(plot));
  const QString png = Q(scratch.Path() / "lanes.png");
  ASSERT_TRUE(window.ExportView(png));
  const QImage image(png);
  ASSERT_EQ(image.size(), plot.size());
  const viewer::PlotLayout layout = plot.Control().Layout();
  ASSERT_EQ(layout.Lanes.size(), 7u);

  const QColor white(Qt::white);
  const QColor black(Qt::black);
  for (std::size_t i = 0; i < layout.Lanes.size(); ++i) {
    const viewer::Lane& lane = layout.Lanes[i];
    ASSERT_EQ(lane.Channel, order[i]);
    const unsigned c = order[i];
    SCOPED_TRACE("channel " + std::to_string(c));
    const QColor color = viewer::ToColor(viewer::ChannelRgb(c));
    const QRect rect = viewer::ToQRect(lane.Area);
    const auto name = std::find_if(layout.Labels.begin(), layout.Labels.end(),
                                   [&](const viewer::Label& label) { return label.Channel == c; });
    ASSERT_NE(name, layout.Labels.end());
    const QRect nameBox = viewer::ToQRect(name->Where);
    // The channel's colour: its trace in its lane, its name; nothing else.
    int top = rect.bottom() + 1;
    int bottom = rect.top() - 1;
    int inName = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != color) continue;
        if (nameBox.contains(x, y)) {
          ++inName;
          continue;
        }
        ASSERT_TRUE(rect.contains(x, y)) << x << "," << y << " outside the lane " << rect.top() << ".." << rect.bottom();
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_GT(inName, 0) << "its name";
    ASSERT_LE(top, bottom) << "no trace";
    if (c == 3 || c == 4) {
      // Flat: one row, the middle of a scale of two counts.
      EXPECT_EQ(top, bottom);
      EXPECT_EQ(top, static_cast<int>(std::lround(lane.YOf(flat[c]))));
      EXPECT_LE(std::abs(top - (rect.top() + rect.bottom()) / 2), 1);
    } else {
      // Its own scale, fitted: the trace spans the lane but for the room
      // left above and below.
      EXPECT_LE(top - rect.top(), rect.height() / 10) << top;
      EXPECT_LE(rect.bottom() - bottom, rect.height() / 10) << bottom;
    }
    // The lane's frame: its top and bottom edges black across.
    int framed = 0;
    for (int x = rect.left(); x <= rect.right(); ++x) {
      framed += image.pixelColor(x, rect.top()) == black && image.pixelColor(x, rect.bottom()) == black;
    }
    EXPECT_EQ(framed, rect.width());
    // The gap to the next lane: empty.
    if (i + 1 < layout.Lanes.size()) {
      for (int y = rect.bottom() + 1; y < layout.Lanes[i + 1].Area.Top; ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) ASSERT_EQ(image.pixelColor(x, y), white) << x << "," << y;
      }
    }
  }
  // Nothing of channel 6, which the recording does not hold.
  EXPECT_EQ(std::count_if(layout.Labels.begin(), layout.Labels.end(),
                          [](const viewer::Label& label) { return label.Channel == 6u; }),
            0);

  // The invalid words' marks, in their strip under the lanes.
  const QRect marks = viewer::ToQRect(layout.Marks);
  EXPECT_GT(marks.top(), layout.Lanes.back().Area.Bottom());
  const int width = marks.width();
  for (int x = marks.left(); x <= marks.right(); ++x) {
    const auto column = static_cast<std::uint64_t>(x - marks.left());
    bool invalidInColumn = false;
    for (std::uint64_t w = column * kWords / static_cast<std::uint64_t>(width);
         w <= (column + 1) * kWords / static_cast<std::uint64_t>(width) && w < kWords; ++w) {
      if (w * static_cast<std::uint64_t>(width) / kWords == column && w % 500 == 250) invalidInColumn = true;
    }
    for (int y = marks.top(); y <= marks.bottom(); ++y) {
      EXPECT_EQ(image.pixelColor(x, y) == kInvalidMarkColor, invalidInColumn) << "column " << column;
    }
  }

  // Channel 1 hidden: six lanes, none of its colour.
  window.ChannelList()->item(1)->setCheckState(Qt::Unchecked);
  ASSERT_TRUE(window.ExportView(png));
  const QImage hidden(png);
  const viewer::PlotLayout fewer = plot.Control().Layout();
  ASSERT_EQ(fewer.Lanes.size(), 6u);
  EXPECT_EQ(fewer.Lanes[1].Channel, 2u);
  EXPECT_EQ(fewer.Lanes[0].Area.Top, layout.Lanes[0].Area.Top);
  EXPECT_EQ(fewer.Lanes.back().Area.Bottom(), layout.Lanes.back().Area.Bottom());
  for (int y = 0; y < hidden.height(); ++y) {
    for (int x = 0; x < hidden.width(); ++x) {
      ASSERT_NE(hidden.pixelColor(x, y), viewer::ToColor(viewer::ChannelRgb(1))) << x << "," << y;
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
