#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "viewer/common/Decimation.h"
#include "viewer/common/PlotLayout.h"

namespace viewer {

class Recording;

// The plot of a recording: one trace per channel against the sample number
// (and time), decimated to the widget's pixel columns. By default each
// shown channel the recording holds has a lane of its own, its scale fitted
// to its data in the span shown; O overlays the traces in one plot instead
// (and back). PlotLayout.h lays it out, PlotPainter paints it.
//
// Mouse: the wheel zooms around the pointer, dragging pans, a double click
// shows everything. Shift and the wheel zoom the counts of the lane under
// the pointer around the pointer, Ctrl+Shift and the wheel those of every
// lane. Keys: + and - zoom, Left and Right pan, Home goes to the start, End
// to the newest samples (and follows them); Shift+Up and Shift+Down zoom
// the counts of the lane under the pointer (of every lane when the pointer
// is on none), Ctrl+Shift+Up and Ctrl+Shift+Down those of every lane; F
// shows all and fits every lane to its data again. A lane's zoomed counts
// stay as they are while the view pans, until F.
// While the view reaches the last sample it follows a growing recording.
class PlotView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent = nullptr);

  // The recording shown (not owned; nullptr shows `message` instead).
  void SetRecording(const Recording* recording);
  void SetMessage(const QString& message);
  // The recording gained samples: a view that reached its end follows.
  void RecordingGrew();
  // The recording lost samples: the view keeps what it can of its span.
  void RecordingShrank();

  void SetShownChannels(std::uint8_t channels);
  std::uint8_t ShownChannels() const { return shown_; }

  // Every trace in one plot, rather than a lane per channel.
  bool Overlaid() const { return mode_ == PlotMode::Overlaid; }
  void SetOverlaid(bool overlaid);
  // Zooms the counts of lane `lane` (of Layout().Lanes) around the counts at
  // row `y` (its middle when none), or of every lane; above 1 closer.
  void ZoomLaneCounts(std::size_t lane, double factor, std::optional<double> y = std::nullopt);
  void ZoomAllCounts(double factor);
  const VerticalZoom& CountsZoom() const { return zoom_; }

  // The samples in view, [First, Last).
  std::uint64_t First() const { return first_; }
  std::uint64_t Last() const { return last_; }
  void SetSpan(std::uint64_t first, std::uint64_t last);
  void ShowAll();
  void ZoomAround(double fraction, double factor);
  void Pan(double fraction);

  // The view drawn into an image of `size`, as the widget draws itself.
  QImage Render(const QSize& size) const;
  // Where everything is drawn in the widget as it is now (reads the file
  // for the lanes' fitted scales), and where the traces go (does not).
  PlotLayout Layout() const;
  QRect TracesArea() const;

 signals:
  // What lies under the pointer, in words for the status bar.
  void Readout(const QString& text);
  // The traces were overlaid in one plot, or put back in their lanes.
  void OverlaidChanged(bool overlaid);
  // Sent before the widget draws the recording, which reads the file: the
  // last moment to notice that the file changed under it.
  void AboutToDraw();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Draw(QPainter& painter, const QRect& bounds) const;
  // The layout in `bounds` and the view decimated to its columns; without
  // `view`, the layout of no data (where the lanes are, not their scales).
  PlotLayout LayoutFor(const QRect& bounds, const QFontMetrics& metrics, DecimatedView* view) const;
  // The channels that get a lane: shown, and in the recording.
  std::uint8_t LaneChannels() const;
  // The lane under the pointer, when it is on one.
  std::optional<std::size_t> LaneUnderPointer() const;
  // Repaints, and renews the readout for a pointer that did not move.
  void ViewChanged();
  std::uint64_t Words() const;
  void ClampAndUpdate(double first, double span);
  QString ReadoutAt(const QPointF& position) const;

  const Recording* recording_ = nullptr;
  QString message_;
  std::uint8_t shown_ = 0xFF;
  PlotMode mode_ = PlotMode::Lanes;
  VerticalZoom zoom_;
  std::uint64_t first_ = 0;
  std::uint64_t last_ = 0;
  bool following_ = true;
  bool dragging_ = false;
  double dragStartX_ = 0;
  std::uint64_t dragStartFirst_ = 0;
};

}  // namespace viewer
