#include "viewer/qt/PlotView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "viewer/qt/PlotPainter.h"

namespace viewer {

namespace {

Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
  return Modifiers{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}

Point PointOf(const QPointF& position) { return Point{position.x(), position.y()}; }

// Qt's key codes in the viewer's names; what each does is ViewerCommands'.
Key KeyOf(int key) {
  switch (key) {
    case Qt::Key_Plus: return Key::Plus;
    case Qt::Key_Equal: return Key::Equals;
    case Qt::Key_Minus: return Key::Minus;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_End: return Key::End;
    case Qt::Key_F: return Key::F;
    case Qt::Key_O: return Key::O;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    default: return Key::None;
  }
}

}  // namespace

PlotView::PlotView(PlotControl& control, QWidget* parent) : QWidget(parent), control_(control) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(320, 200);
  control_.SetBounds(ToBox(rect()));
  control_.SetMeasure(MeasureOf(fontMetrics()));
}

void PlotView::SetRecording(const Recording* recording) {
  control_.SetRecording(recording);
  ViewChanged();
}

void PlotView::SetMessage(const QString& message) {
  control_.SetMessage(message.toStdString());
  update();
}

void PlotView::ViewChanged() {
  update();
  // What lies under a pointer that stays put changes with the view.
  if (const auto pointer = PointerInside()) emit Readout(QString::fromStdString(control_.ReadoutAt(*pointer)));
}

void PlotView::Changed(bool wasOverlaid) {
  ViewChanged();
  if (Overlaid() != wasOverlaid) emit OverlaidChanged(Overlaid());
}

void PlotView::SetShownChannels(std::uint8_t channels) {
  control_.SetShownChannels(channels);
  ViewChanged();
}

void PlotView::SetOverlaid(bool overlaid) {
  const bool was = Overlaid();
  control_.SetMode(overlaid ? PlotMode::Overlaid : PlotMode::Lanes);
  Changed(was);
}

void PlotView::Run(const ViewerCommand& command) {
  const bool was = Overlaid();
  if (RunOnPlot(command, control_)) Changed(was);
}

void PlotView::SetSpan(std::uint64_t first, std::uint64_t last) {
  control_.SetSpan(first, last);
  ViewChanged();
}

void PlotView::ShowAll() {
  control_.ShowAll();
  ViewChanged();
}

QRect PlotView::TracesArea() const { return ToQRect(control_.TracesArea()); }

std::optional<Point> PlotView::PointerInside() const {
  if (!underMouse()) return std::nullopt;
  return PointOf(mapFromGlobal(QCursor::pos()).toPointF());
}

QImage PlotView::Render() const {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(font());
  PaintFrame(painter, control_.Frame());
  return image;
}

void PlotView::paintEvent(QPaintEvent*) {
  if (control_.Shown() != nullptr) emit AboutToDraw();
  QPainter painter(this);
  PaintFrame(painter, control_.Frame());
}

void PlotView::resizeEvent(QResizeEvent*) { control_.SetBounds(ToBox(rect())); }

void PlotView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) control_.SetMeasure(MeasureOf(fontMetrics()));
  QWidget::changeEvent(event);
}

void PlotView::wheelEvent(QWheelEvent* event) {
  // Some systems turn a wheel with Shift (or Alt) held into a sideways one.
  const QPoint delta = event->angleDelta();
  const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
  event->accept();
  if (control_.Wheel(steps, ModifiersOf(event->modifiers()), PointOf(event->position()))) ViewChanged();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) control_.Press(PointOf(event->position()));
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  if (control_.Dragging()) {
    control_.Drag(PointOf(event->position()));
    update();
  }
  emit Readout(QString::fromStdString(control_.ReadoutAt(PointOf(event->position()))));
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) control_.Release();
}

void PlotView::mouseDoubleClickEvent(QMouseEvent*) { ShowAll(); }

void PlotView::keyPressEvent(QKeyEvent* event) {
  const auto key = PlotKeyOf(KeyOf(event->key()));
  const bool was = Overlaid();
  if (!key || !control_.Key(*key, ModifiersOf(event->modifiers()), PointerInside())) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  Changed(was);
}

}  // namespace viewer
