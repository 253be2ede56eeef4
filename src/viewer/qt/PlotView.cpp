#include "viewer/qt/PlotView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "viewer/common/Decimation.h"
#include "viewer/qt/PlotPainter.h"
#include "viewer/common/Recording.h"

namespace viewer {

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kPanStep = 0.25;
// Never closer than this many samples across the plot.
constexpr double kLeastSpan = 8;

bool Has(std::uint8_t channels, unsigned c) { return ((static_cast<unsigned>(channels) >> c) & 1u) != 0; }

struct Found {
  std::uint64_t Word = 0;
  std::int16_t Counts = 0;
};

// The sample of `channel` nearest to `word` within `reach` words either side
// (and within [first, last)); the earlier of two as near. Blocks without
// the channel are passed over from the index.
std::optional<Found> NearestOfChannel(const Recording& recording, std::uint64_t word, unsigned channel,
                                      std::uint64_t reach, std::uint64_t first, std::uint64_t last) {
  const auto& blocks = recording.Blocks();
  if (blocks.empty() || word >= last) return std::nullopt;
  const std::uint64_t low = std::max(first, word - std::min(word, reach));
  const std::uint64_t high = std::min(last, word + reach + 1);  // past the end
  std::vector<format::Sample> samples;
  std::optional<Found> before;
  std::optional<Found> after;
  const std::size_t start = recording.BlockOf(word);
  // At or before the word.
  for (std::size_t index = start + 1; index-- > 0 && !before;) {
    const SampleBlock& block = blocks[index];
    if (block.Words == 0) {
      // A Raw block not read yet: its place follows from its number.
      if ((index + 1) * std::uint64_t{Recording::kRawBlockWords} <= low) break;
      continue;
    }
    if (block.EndWord() <= low) break;
    if (!Has(block.Present, channel) || block.FirstWord > word) continue;
    recording.DecodeBlock(index, samples);
    const std::uint64_t from = std::max(low, block.FirstWord);
    for (std::uint64_t w = std::min(word, block.EndWord() - 1) + 1; w-- > from;) {
      const auto at = static_cast<std::size_t>(w - block.FirstWord);
      if (at < samples.size() && !samples[at].Invalid && samples[at].Channel == channel) {
        before = Found{w, samples[at].Counts};
        break;
      }
    }
  }
  // After it, only as far as is nearer than what came before.
  for (std::size_t index = start; index < blocks.size() && !after; ++index) {
    const SampleBlock& block = blocks[index];
    if (block.Words == 0) {
      if (index * std::uint64_t{Recording::kRawBlockWords} >= high) break;
      continue;
    }
    const std::uint64_t nearest = std::max(block.FirstWord, word + 1);
    if (nearest >= high || (before && nearest - word >= word - before->Word)) break;
    if (!Has(block.Present, channel) || block.EndWord() <= word + 1) continue;
    recording.DecodeBlock(index, samples);
    for (std::uint64_t w = std::max(word + 1, block.FirstWord); w < std::min(high, block.EndWord()); ++w) {
      const auto at = static_cast<std::size_t>(w - block.FirstWord);
      if (at < samples.size() && !samples[at].Invalid && samples[at].Channel == channel) {
        after = Found{w, samples[at].Counts};
        break;
      }
    }
  }
  if (before && after) return after->Word - word < word - before->Word ? after : before;
  return before ? before : after;
}

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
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
  ViewChanged();
}

void PlotView::SetOverlaid(bool overlaid) {
  const PlotMode mode = overlaid ? PlotMode::Overlaid : PlotMode::Lanes;
  if (mode == mode_) return;
  mode_ = mode;
  ViewChanged();
  emit OverlaidChanged(overlaid);
}

void PlotView::ZoomLaneCounts(std::size_t lane, double factor, std::optional<double> y) {
  const PlotLayout layout = Layout();
  if (lane >= layout.Lanes.size()) return;
  std::optional<double> anchor;
  if (y) anchor = layout.Lanes[lane].CountsAt(*y);
  ZoomLane(zoom_, layout, lane, factor, anchor);
  ViewChanged();
}

void PlotView::ZoomAllCounts(double factor) {
  ZoomAllLanes(zoom_, Layout(), factor);
  ViewChanged();
}

std::uint8_t PlotView::LaneChannels() const {
  if (recording_ == nullptr) return shown_;
  // From the groups: a few thousand looks for the largest file, and none at
  // the blocks of a Raw file not read yet.
  std::uint8_t present = 0;
  for (const BlockGroup& group : recording_->Groups()) present = static_cast<std::uint8_t>(present | group.Summary.Present);
  return static_cast<std::uint8_t>(shown_ & present);
}

void PlotView::SetSpan(std::uint64_t first, std::uint64_t last) {
  ClampAndUpdate(static_cast<double>(first), static_cast<double>(last) - static_cast<double>(first));
}

void PlotView::ShowAll() {
  zoom_.Clear();
  first_ = 0;
  last_ = Words();
  following_ = true;
  ViewChanged();
}

void PlotView::ClampAndUpdate(double first, double span) {
  const auto words = static_cast<double>(Words());
  span = std::clamp(span, std::min(kLeastSpan, words), std::max(words, 1.0));
  first = std::clamp(first, 0.0, std::max(0.0, words - span));
  first_ = static_cast<std::uint64_t>(std::llround(first));
  last_ = std::min(Words(), first_ + static_cast<std::uint64_t>(std::llround(span)));
  following_ = last_ == Words();
  ViewChanged();
}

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

PlotLayout PlotView::LayoutFor(const QRect& bounds, const QFontMetrics& metrics, DecimatedView* view) const {
  const TextMeasure measure = MeasureOf(metrics);
  PlotRequest request;
  request.Bounds = ToBox(bounds);
  request.Mode = mode_;
  request.Channels = mode_ == PlotMode::Lanes ? LaneChannels() : shown_;
  request.First = first_;
  request.Last = last_;
  request.Rate = recording_ != nullptr ? recording_->Rate() : std::nullopt;
  request.Zoom = zoom_;
  ChannelExtents extents;
  if (view != nullptr && recording_ != nullptr) {
    const Box area = PlotAreaOf(request.Bounds, mode_, measure);
    *view = Decimate(*recording_, first_, last_, static_cast<unsigned>(std::max(1, area.Width)));
    extents = ExtentsOf(*view);
  }
  return LayOutPlot(request, extents, measure);
}

PlotLayout PlotView::Layout() const {
  DecimatedView view;
  return LayoutFor(rect(), fontMetrics(), &view);
}

QRect PlotView::TracesArea() const { return ToQRect(PlotAreaOf(ToBox(rect()), mode_, MeasureOf(fontMetrics()))); }

void PlotView::Draw(QPainter& painter, const QRect& bounds) const {
  if (recording_ == nullptr || Words() == 0) {
    painter.fillRect(bounds, Qt::white);
    painter.setPen(Qt::darkGray);
    const QString text = recording_ == nullptr ? message_ : message_ + (message_.isEmpty() ? "" : "\n") + "No samples yet.";
    painter.drawText(bounds.adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text);
    return;
  }
  DecimatedView view;
  const PlotLayout layout = LayoutFor(bounds, painter.fontMetrics(), &view);
  PaintPlot(painter, layout, view);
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
  // Some systems turn a wheel with Shift (or Alt) held into a sideways one.
  const QPoint delta = event->angleDelta();
  const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  event->accept();
  if (steps == 0) return;
  const double factor = std::pow(kZoomStep, steps);
  if (modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
    ZoomAllCounts(factor);
  } else if (modifiers == Qt::ShiftModifier) {
    const PlotLayout layout = LayoutFor(rect(), fontMetrics(), nullptr);
    const QPoint at = event->position().toPoint();
    if (const auto lane = layout.LaneAt(at.x(), at.y())) ZoomLaneCounts(*lane, factor, event->position().y());
  } else {
    const QRect area = TracesArea();
    const double fraction = std::clamp((event->position().x() - area.left()) / std::max(1, area.width()), 0.0, 1.0);
    ZoomAround(fraction, factor);
  }
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  dragStartX_ = event->position().x();
  dragStartFirst_ = first_;
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    const double span = static_cast<double>(last_ - first_);
    const double moved = (dragStartX_ - event->position().x()) / std::max(1, TracesArea().width()) * span;
    ClampAndUpdate(static_cast<double>(dragStartFirst_) + moved, span);
  }
  emit Readout(ReadoutAt(event->position()));
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void PlotView::mouseDoubleClickEvent(QMouseEvent*) { ShowAll(); }

std::optional<std::size_t> PlotView::LaneUnderPointer() const {
  if (!underMouse()) return std::nullopt;
  const QPoint at = mapFromGlobal(QCursor::pos());
  return LayoutFor(rect(), fontMetrics(), nullptr).LaneAt(at.x(), at.y());
}

void PlotView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && (modifiers & Qt::ShiftModifier)) {
    const double factor = event->key() == Qt::Key_Up ? kZoomStep : 1 / kZoomStep;
    const auto lane = modifiers == Qt::ShiftModifier ? LaneUnderPointer() : std::nullopt;
    if (lane) {
      ZoomLaneCounts(*lane, factor);
    } else {
      ZoomAllCounts(factor);
    }
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAround(0.5, kZoomStep); break;
    case Qt::Key_Minus: ZoomAround(0.5, 1 / kZoomStep); break;
    case Qt::Key_Left: Pan(-kPanStep); break;
    case Qt::Key_Right: Pan(kPanStep); break;
    case Qt::Key_Home: SetSpan(0, last_ - first_); break;
    case Qt::Key_End: SetSpan(Words() - std::min(Words(), last_ - first_), Words()); break;
    case Qt::Key_F: ShowAll(); break;
    case Qt::Key_O: SetOverlaid(!Overlaid()); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

QString PlotView::ReadoutAt(const QPointF& position) const {
  if (recording_ == nullptr || last_ <= first_) return {};
  const PlotLayout layout = LayoutFor(rect(), fontMetrics(), nullptr);
  const QPoint at = position.toPoint();
  if (!layout.Area.Contains(at.x(), at.y())) return {};
  const std::uint64_t word = layout.SampleAt(position.x());
  const auto rate = recording_->Rate();
  const auto timeText = [&](std::uint64_t w) {
    return rate ? QString("   t = %1 s").arg(static_cast<double>(w) / *rate, 0, 'g', 9) : QString();
  };
  const auto lane = layout.Mode == PlotMode::Lanes ? layout.LaneAt(at.x(), at.y()) : std::nullopt;
  if (lane && layout.Lanes[*lane].Channel) {
    // The lane's channel's sample nearest the pointer, within a column or
    // two of it (or a few scans, zoomed in).
    const unsigned channel = *layout.Lanes[*lane].Channel;
    const std::uint64_t perColumn = (last_ - first_) / static_cast<std::uint64_t>(std::max(1, layout.Area.Width));
    const std::uint64_t reach = std::max<std::uint64_t>(2 * perColumn, 4 * format::kChannels);
    const QString name = QString("Channel %1 lane   ").arg(channel);
    const auto found = NearestOfChannel(*recording_, word, channel, reach, first_, last_);
    if (!found) return name + QString("Sample %1").arg(word) + timeText(word) + QString("   no channel %1 sample here").arg(channel);
    return name + QString("Sample %1").arg(found->Word) + timeText(found->Word) + QString("   %1 counts").arg(found->Counts);
  }
  QString text = QString("Sample %1").arg(word) + timeText(word);
  const format::Sample sample = recording_->At(word);
  if (sample.Invalid) {
    text += "   invalid word";
  } else {
    text += QString("   channel %1: %2 counts").arg(sample.Channel).arg(sample.Counts);
  }
  return text;
}

}  // namespace viewer
