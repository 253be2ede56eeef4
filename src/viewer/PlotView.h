#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "viewer/PlotPainter.h"

namespace viewer {

class Recording;

// The plot of a recording: one trace per channel against the sample number
// (and time), decimated to the widget's pixel columns.
//
// Mouse: the wheel zooms around the pointer, dragging pans, a double click
// shows everything. Keys: + and - zoom, Left and Right pan, Home goes to
// the start, End to the newest samples (and follows them), F shows all.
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

  // The samples in view, [First, Last).
  std::uint64_t First() const { return first_; }
  std::uint64_t Last() const { return last_; }
  void SetSpan(std::uint64_t first, std::uint64_t last);
  void ShowAll();
  void ZoomAround(double fraction, double factor);
  void Pan(double fraction);

  // The view drawn into an image of `size`, as the widget draws itself.
  QImage Render(const QSize& size) const;

 signals:
  // What lies under the pointer, in words for the status bar.
  void Readout(const QString& text);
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
  // Repaints, and renews the readout for a pointer that did not move.
  void ViewChanged();
  std::uint64_t Words() const;
  void ClampAndUpdate(double first, double span);
  QString ReadoutAt(const QPointF& position) const;

  const Recording* recording_ = nullptr;
  QString message_;
  std::uint8_t shown_ = 0xFF;
  std::uint64_t first_ = 0;
  std::uint64_t last_ = 0;
  bool following_ = true;
  bool dragging_ = false;
  double dragStartX_ = 0;
  std::uint64_t dragStartFirst_ = 0;
};

}  // namespace viewer
