#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

#include "viewer/common/PlotControl.h"
#include "viewer/common/ViewerCommands.h"

namespace viewer {

// Qt's key codes in the viewer's names, and back.
Key KeyOf(int qtKey);
Qt::Key QtKeyOf(Key key);

// The plot of a recording, Qt's face of PlotControl (which holds the view
// and says what the keys, the wheel and dragging do, PlotControl.h): this
// widget passes its input on, keeps the control's bounds and font with its
// own and paints the frames the control draws.
class PlotView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(PlotControl& control, QWidget* parent = nullptr);

  // The view, the input's rules and the layout (the window's session's).
  PlotControl& Control() const { return control_; }
  // The control changed behind the widget's back (the file grew, shrank or
  // was replaced, the channels shown): repaint and renew the readout.
  void ViewChanged();
  // A View command from the menu: as its key pressed on the plot.
  void Run(const ViewerCommand& command);
  // The view drawn into an image of the widget's size, as it draws itself.
  QImage Render() const;

 signals:
  // What lies under the pointer, in words for the status bar.
  void Readout(const QString& text);
  // The traces were overlaid in one plot, or put back in their lanes.
  void OverlaidChanged(bool overlaid);
  // The view, the markers or a setting changed: the menu's ticks and the
  // measurements are told again.
  void StateChanged();
  // What the markers measure (empty: nothing shown).
  void Measured(const QString& text);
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
  bool Overlaid() const { return control_.Mode() == PlotMode::Overlaid; }
  void Changed(bool wasOverlaid);

  PlotControl& control_;
};

}  // namespace viewer
