/*
 * Passes Qt's input to a PlotControl and paints the frames it returns; the widget itself keeps no
 * view state. An input handler first lets the control act and then, if something changed, calls
 * ViewChanged, which schedules a repaint and sends the signals the window listens to. Bounds and
 * text measure are handed over at construction and again on each resize or font change, so that
 * the control lays out for the widget as it is.
 */
#include "viewer/qt/PlotView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

#include "viewer/qt/PlotPainter.h"

namespace viewer {

namespace {

// Shift goes first and Control second; other modifiers, such as the keypad's, are dropped.
Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
  return Modifiers{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}

Point PointOf(const QPointF& position) { return Point{position.x(), position.y()}; }

// Qt's key codes in the viewer's names; what each does is ViewerCommands'.
constexpr std::pair<Qt::Key, Key> kKeys[] = {
    {Qt::Key_Plus, Key::Plus}, {Qt::Key_Equal, Key::Equals}, {Qt::Key_Minus, Key::Minus}, {Qt::Key_Left, Key::Left},
    {Qt::Key_Right, Key::Right}, {Qt::Key_Home, Key::Home}, {Qt::Key_End, Key::End}, {Qt::Key_Up, Key::Up},
    {Qt::Key_Down, Key::Down}, {Qt::Key_E, Key::E}, {Qt::Key_F, Key::F}, {Qt::Key_O, Key::O}, {Qt::Key_Q, Key::Q},
    {Qt::Key_A, Key::A}, {Qt::Key_B, Key::B}, {Qt::Key_C, Key::C}, {Qt::Key_M, Key::M}, {Qt::Key_T, Key::T},
    {Qt::Key_V, Key::V}};

}  // namespace

Key KeyOf(int qtKey) {
  for (const auto& [code, named] : kKeys) {
    if (code == qtKey) return named;
  }
  return Key::None;
}

// Works backwards through the same table, so a key added there is known in both directions.
Qt::Key QtKeyOf(Key key) {
  for (const auto& [code, named] : kKeys) {
    if (named == key) return code;
  }
  return Qt::Key_unknown;
}

PlotView::PlotView(PlotControl& control, QWidget* parent) : QWidget(parent), control_(control) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports moves only while a button is down, and the readout would not
  // follow a free pointer.
  setMouseTracking(true);
  setMinimumSize(320, 200);
  control_.SetBounds(ToBox(rect()));
  control_.SetMeasure(MeasureOf(fontMetrics()));
}

void PlotView::ViewChanged() {
  update();
  // What lies under a pointer that stays put changes with the view.
  if (const auto pointer = PointerInside()) emit Readout(QString::fromStdString(control_.ReadoutAt(*pointer)));
  emit Measured(QString::fromStdString(control_.MeasurementText()));
  emit StateChanged();
}

// The caller reads the mode before it lets the control act, since afterwards the old mode is gone.
void PlotView::Changed(bool wasOverlaid) {
  ViewChanged();
  if (Overlaid() != wasOverlaid) emit OverlaidChanged(Overlaid());
}

void PlotView::Run(const ViewerCommand& command) {
  const bool was = Overlaid();
  if (RunOnPlot(command, control_, PointerInside())) Changed(was);
}

std::optional<Point> PlotView::PointerInside() const {
  // A command can arrive while the pointer is over a menu or outside the window; it then runs
  // without a position.
  if (!underMouse()) return std::nullopt;
  return PointOf(mapFromGlobal(QCursor::pos()).toPointF());
}

QImage PlotView::Render() const {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  // A painter on an image does not start with the widget's font, while the control measured its
  // labels in that font.
  painter.setFont(font());
  PaintFrame(painter, control_.Frame());
  return image;
}

void PlotView::paintEvent(QPaintEvent*) {
  // Sent before the frame is asked for: a directly connected slot may read the file again and
  // change the control, and this same paint then shows the result.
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
  // Qt counts 120 for one notch of a common wheel: 240 gives 2 steps, and a sideways -120 with no
  // vertical part gives -1.
  const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
  event->accept();
  if (control_.Wheel(steps, ModifiersOf(event->modifiers()), PointOf(event->position()))) ViewChanged();
}

// Only the left button starts a drag, and only its release ends one, so another button pressed
// meanwhile does not interrupt it.
void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  control_.Press(PointOf(event->position()), ModifiersOf(event->modifiers()));
  // A marker placed.
  if (control_.Dragging() && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) ViewChanged();
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  if (control_.Dragging()) {
    control_.Drag(PointOf(event->position()));
    // The measurements follow a marker dragged.
    if (control_.PlacedMarkers().Any()) {
      ViewChanged();
    } else {
      update();
    }
  }
  // Asked after the drag has moved the view, so the text fits what now lies under the pointer.
  emit Readout(QString::fromStdString(control_.ReadoutAt(PointOf(event->position()))));
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) control_.Release();
}

void PlotView::mouseDoubleClickEvent(QMouseEvent*) {
  control_.ShowAll();
  ViewChanged();
}

void PlotView::keyPressEvent(QKeyEvent* event) {
  const auto key = PlotKeyOf(KeyOf(event->key()));
  const bool was = Overlaid();
  // A key the plot has no use for goes to the base class, which leaves the event to the parent
  // widget.
  if (!key || !control_.Key(*key, ModifiersOf(event->modifiers()), PointerInside())) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  Changed(was);
}

}  // namespace viewer
