/*
 * Keeps the span of samples in view, first_ up to but not including last_, and changes it for
 * mouse, keys and a growing recording. Zooming, panning, dragging and SetSpan pass through
 * ClampAndUpdate, which fits the span to the recording and decides whether the view follows its
 * end; ShowAll and RecordingGrew set the span themselves. Each change ends in ViewChanged, which
 * schedules a repaint, and Draw then decimates the span afresh.
 */
#include "viewer/PlotView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "viewer/Decimation.h"
#include "viewer/Recording.h"

namespace viewer {

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kPanStep = 0.25;
// Never closer than this many samples across the plot.
constexpr double kLeastSpan = 8;

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events come only while a button is held, and the readout would not
  // follow a free pointer.
  setMouseTracking(true);
  setMinimumSize(320, 200);
}

void PlotView::SetRecording(const Recording* recording) {
  recording_ = recording;
  ShowAll();
}

void PlotView::SetMessage(const QString& message) {
  message_ = message;
  update();
}

std::uint64_t PlotView::Words() const { return recording_ != nullptr ? recording_->WordCount() : 0; }

void PlotView::RecordingGrew() {
  if (following_) {
    // The span is taken before last_ moves. A view of 200 to 1000 becomes 700 to 1500 when the
    // recording grows to 1500, while one that starts at 0 widens to 0 to 1500.
    const std::uint64_t span = last_ - first_;
    const bool showingAll = first_ == 0;
    last_ = Words();
    first_ = showingAll || span >= last_ ? 0 : last_ - span;
  }
  ViewChanged();
}

void PlotView::RecordingShrank() { SetSpan(first_, last_); }

void PlotView::ViewChanged() {
  update();
  // What lies under a pointer that stays put changes with the view.
  if (underMouse()) emit Readout(ReadoutAt(mapFromGlobal(QCursor::pos()).toPointF()));
}

void PlotView::SetShownChannels(std::uint8_t channels) {
  shown_ = channels;
  update();
}

void PlotView::SetSpan(std::uint64_t first, std::uint64_t last) {
  // Subtracted as doubles, so a reversed pair gives a negative span to clamp and not a huge
  // unsigned one.
  ClampAndUpdate(static_cast<double>(first), static_cast<double>(last) - static_cast<double>(first));
}

void PlotView::ShowAll() {
  first_ = 0;
  last_ = Words();
  following_ = true;
  ViewChanged();
}

void PlotView::ClampAndUpdate(double first, double span) {
  const auto words = static_cast<double>(Words());
  // The lower limit yields to a recording shorter than kLeastSpan, and the upper one is at least
  // 1, so the limits never cross, as std::clamp requires.
  span = std::clamp(span, std::min(kLeastSpan, words), std::max(words, 1.0));
  // Slides the view back without narrowing it: with 1000 words, a span of 400 asked for at 800
  // starts at 600.
  first = std::clamp(first, 0.0, std::max(0.0, words - span));
  first_ = static_cast<std::uint64_t>(std::llround(first));
  // Start and span are rounded separately and could together pass the end by one.
  last_ = std::min(Words(), first_ + static_cast<std::uint64_t>(std::llround(span)));
  following_ = last_ == Words();
  ViewChanged();
}

// The sample at `fraction` of the width keeps its place. Zooming 0 to 1000 by 1.25 at 0.25 holds
// sample 250 and gives 50 to 850.
void PlotView::ZoomAround(double fraction, double factor) {
  const double span = static_cast<double>(last_ - first_);
  const double anchor = static_cast<double>(first_) + span * fraction;
  const double newSpan = span / factor;
  ClampAndUpdate(anchor - newSpan * fraction, newSpan);
}

void PlotView::Pan(double fraction) {
  const double span = static_cast<double>(last_ - first_);
  ClampAndUpdate(static_cast<double>(first_) + span * fraction, span);
}

void PlotView::Draw(QPainter& painter, const QRect& bounds) const {
  if (recording_ == nullptr || Words() == 0) {
    painter.fillRect(bounds, Qt::white);
    painter.setPen(Qt::darkGray);
    const QString text = recording_ == nullptr ? message_ : message_ + (message_.isEmpty() ? "" : "\n") + "No samples yet.";
    painter.drawText(bounds.adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text);
    return;
  }
  const QRect area = PlotArea(bounds);
  const auto columns = static_cast<unsigned>(std::max(1, area.width()));
  const DecimatedView view = Decimate(*recording_, first_, last_, columns);
  // The range is fitted to the samples in view, so the vertical scale changes as the view moves.
  PaintPlot(painter, bounds, view, shown_, FitCounts(view, shown_), recording_->Rate());
}

QImage PlotView::Render(const QSize& size) const {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(font());
  Draw(painter, QRect(QPoint(0, 0), size));
  return image;
}

void PlotView::paintEvent(QPaintEvent*) {
  if (recording_ != nullptr) emit AboutToDraw();
  QPainter painter(this);
  Draw(painter, rect());
}

void PlotView::wheelEvent(QWheelEvent* event) {
  const QRect area = PlotArea(rect());
  const double fraction = std::clamp((event->position().x() - area.left()) / std::max(1, area.width()), 0.0, 1.0);
  // An ordinary wheel reports 120 a notch. Two notches zoom by 1.5625, and negative steps give a
  // factor below 1, which zooms out.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) ZoomAround(fraction, std::pow(kZoomStep, steps));
  event->accept();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  dragStartX_ = event->position().x();
  dragStartFirst_ = first_;
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    const QRect area = PlotArea(rect());
    const double span = static_cast<double>(last_ - first_);
    // Measured from the press and not from the last move, so rounding does not add up. With a span
    // of 1000 on 500 pixels, 50 pixels to the left move the view 100 samples on.
    const double moved = (dragStartX_ - event->position().x()) / std::max(1, area.width()) * span;
    ClampAndUpdate(static_cast<double>(dragStartFirst_) + moved, span);
  }
  emit Readout(ReadoutAt(event->position()));
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void PlotView::mouseDoubleClickEvent(QMouseEvent*) { ShowAll(); }

void PlotView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAround(0.5, kZoomStep); break;
    case Qt::Key_Minus: ZoomAround(0.5, 1 / kZoomStep); break;
    case Qt::Key_Left: Pan(-kPanStep); break;
    case Qt::Key_Right: Pan(kPanStep); break;
    case Qt::Key_Home: SetSpan(0, last_ - first_); break;
    // The smaller of the two is subtracted, so a span longer than the recording cannot wrap below
    // zero.
    case Qt::Key_End: SetSpan(Words() - std::min(Words(), last_ - first_), Words()); break;
    case Qt::Key_F: ShowAll(); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

QString PlotView::ReadoutAt(const QPointF& position) const {
  const QRect area = PlotArea(rect());
  // The check for an empty span also keeps last_ - 1 below from wrapping.
  if (recording_ == nullptr || last_ <= first_ || !area.contains(position.toPoint())) return {};
  const double span = static_cast<double>(last_ - first_);
  const double offset = (position.x() - area.left()) / std::max(1, area.width()) * span;
  const std::uint64_t word = std::min(last_ - 1, first_ + static_cast<std::uint64_t>(offset));
  QString text = QString("Sample %1").arg(word);
  if (const auto rate = recording_->Rate()) text += QString("   t = %1 s").arg(static_cast<double>(word) / *rate, 0, 'g', 9);
  const recording::Sample sample = recording_->At(word);
  if (sample.Invalid) {
    text += "   invalid word";
  } else {
    text += QString("   channel %1: %2 counts").arg(sample.Channel).arg(sample.Counts);
  }
  return text;
}

}  // namespace viewer
