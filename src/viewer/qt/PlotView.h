#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "viewer/common/PlotControl.h"
#include "viewer/common/ViewerCommands.h"

namespace viewer {

// The plot of a recording, Qt's face of PlotControl (which holds the view
// and says what the keys, the wheel and dragging do, PlotControl.h): this
// widget passes its input on, keeps the control's bounds and font with its
// own and paints the frames the control draws.
class PlotView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(PlotControl& control, QWidget* parent = nullptr);

  // The recording shown (not owned; nullptr shows `message` instead).
  void SetRecording(const Recording* recording);
  void SetMessage(const QString& message);
  // The control changed behind the widget's back (the file grew, shrank or
  // was replaced): repaint and renew the readout.
  void ViewChanged();

  void SetShownChannels(std::uint8_t channels);
  std::uint8_t ShownChannels() const { return control_.ShownChannels(); }

  // Every trace in one plot, rather than a lane per channel.
  bool Overlaid() const { return control_.Mode() == PlotMode::Overlaid; }
  void SetOverlaid(bool overlaid);
  // A View command from the menu: as its key pressed on the plot.
  void Run(const ViewerCommand& command);
  const VerticalZoom& CountsZoom() const { return control_.CountsZoom(); }

  // The samples in view, [First, Last).
  std::uint64_t First() const { return control_.First(); }
  std::uint64_t Last() const { return control_.Last(); }
  void SetSpan(std::uint64_t first, std::uint64_t last);
  void ShowAll();

  // The view drawn into an image of the widget's size, as it draws itself.
  QImage Render() const;
  // Where everything is drawn in the widget as it is now (reads the file
  // for the lanes' fitted scales), and where the traces go (does not).
  PlotLayout Layout() const { return control_.Layout(); }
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
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::optional<Point> PointerInside() const;
  void Changed(bool wasOverlaid);

  PlotControl& control_;
};

}  // namespace viewer
