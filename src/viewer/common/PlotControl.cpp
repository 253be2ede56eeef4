/*
 * Keeps what the plot shows (the half-open span from first_ to last_, the lane zoom, the mode and
 * the markers) and turns keys, wheel and drags into changes of it. Zooming, panning and SetSpan
 * end in ClampSpan, while ShowAll and RecordingGrew set the span directly. Layouts are worked out
 * afresh from this state when needed: LayoutWith serves hit tests without reading samples, and
 * Frame with a DecimatedView that is then drawn.
 */
#include "viewer/common/PlotControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "recording/Recording.h"
#include "viewer/common/Measurements.h"
#include "viewer/common/NearestSample.h"
#include "viewer/common/Readings.h"

namespace viewer {

using recording::BlockGroup;
using recording::SampleBlock;

namespace {

inline constexpr Rgb kMarkerRgb{0, 0, 0};

}  // namespace

// Markers are sample numbers of the former recording, so they go with it; the display switches
// stay. Null is allowed and counts as zero words. The pointer is kept, so the recording must stay
// alive while it is set here.
void PlotControl::SetRecording(const Recording* recording) {
  recording_ = recording;
  markers_.Clear();
  ShowAll();
}

// The switch takes effect only with a calibrated recording. Callers rely on true meaning that
// recording_ can be dereferenced and has a calibration.
bool PlotControl::ValuesInVolts() const {
  return volts_ && recording_ != nullptr && recording_->Calibration().has_value();
}

bool PlotControl::ClockAxis() const {
  return clock_ && recording_ != nullptr && recording_->Start() && recording_->Rate();
}

void PlotControl::PlaceMarker(std::size_t marker, std::uint64_t sample) {
  if (marker > Markers::kB || Words() == 0) return;
  markers_.At[marker] = std::min(sample, Words() - 1);
  markers_.Chosen = marker;
  measuring_ = true;
}

// 10000 samples over 800 columns give 12; 100 samples over 800 give 0, raised to 1 so that a
// marker still moves when zoomed in.
std::uint64_t PlotControl::SamplesPerColumn() const {
  const auto width = static_cast<std::uint64_t>(std::max(1, TracesArea().Width));
  return std::max<std::uint64_t>(1, (last_ - first_) / width);
}

// A pointer over the traces puts the marker under it. Otherwise an unplaced marker goes to the
// middle of the span (2000 for [1000, 3000)), and a placed one stays and just becomes the chosen
// one.
bool PlotControl::PlaceByKey(std::size_t marker, std::optional<Point> pointer) {
  if (Words() == 0) return false;
  const PlotLayout layout = LayoutWith(nullptr);
  if (pointer && layout.Area.Contains(pointer->Column(), pointer->Row())) {
    PlaceMarker(marker, layout.SampleAt(pointer->X));
  } else if (!markers_.At[marker]) {
    PlaceMarker(marker, first_ + (last_ - first_) / 2);
  } else {
    markers_.Chosen = marker;
    measuring_ = true;
  }
  return true;
}

bool PlotControl::MoveChosenMarker(int columns) {
  auto& at = markers_.At[markers_.Chosen];
  if (!at || Words() == 0) return false;
  const std::uint64_t step = SamplesPerColumn() * static_cast<std::uint64_t>(std::abs(columns));
  // Both directions stop at the ends of the recording: at 12 samples per column, a marker at 5
  // moved left lands on 0 instead of wrapping.
  at = columns < 0 ? *at - std::min(*at, step) : std::min(Words() - 1, *at + step);
  return true;
}

// The call names the namespace because this member hides the free function. The reach is two
// columns, but at least four times the channel count, so that zooming in does not shrink it below
// a few scans.
std::string PlotControl::MeasurementText() const {
  if (!measuring_ || recording_ == nullptr) return {};
  // The channels shown that the recording holds, lanes or overlaid.
  return viewer::MeasurementText(
      MeasureRequest{.Shown = recording_,
                     .Placed = markers_,
                     .First = first_,
                     .Last = last_,
                     .Channels = LaneChannels(),
                     .Volts = ValuesInVolts() ? recording_->Calibration() : std::nullopt,
                     .Reach = std::max<std::uint64_t>(2 * SamplesPerColumn(), 4 * format::kChannels)});
}

std::uint64_t PlotControl::Words() const { return recording_ != nullptr ? recording_->WordCount() : 0; }

// A followed view of [4000, 5000) becomes [4600, 5600) when the recording grows to 5600, while one
// from 0 stretches to [0, 5600). If the recording is now no longer than the span, all of it is
// shown.
void PlotControl::RecordingGrew() {
  if (!following_) return;
  const std::uint64_t span = last_ - first_;
  const bool showingAll = first_ == 0;
  last_ = Words();
  first_ = showingAll || span >= last_ ? 0 : last_ - span;
}

std::uint8_t PlotControl::LaneChannels() const {
  if (recording_ == nullptr) return shown_;
  // From the groups: a few thousand looks for the largest file, and none at
  // the blocks of a Raw file not read yet.
  std::uint8_t present = 0;
  for (const BlockGroup& group : recording_->Groups()) present = static_cast<std::uint8_t>(present | group.Summary.Present);
  return static_cast<std::uint8_t>(shown_ & present);
}

// Converted before subtracting, so a `last` below `first` gives a negative span that ClampSpan
// widens, not a huge one.
void PlotControl::SetSpan(std::uint64_t first, std::uint64_t last) {
  ClampSpan(static_cast<double>(first), static_cast<double>(last) - static_cast<double>(first));
}

void PlotControl::ShowAll() {
  zoom_.Clear();
  first_ = 0;
  last_ = Words();
  following_ = true;
}

// The span is limited first because the greatest start depends on it: of 10000 words, start 9500
// with span 1000 becomes [9000, 10000), its width kept. The min and max around the bounds keep the
// lower from exceeding the upper, as std::clamp requires, even with 0 words.
void PlotControl::ClampSpan(double first, double span) {
  const auto words = static_cast<double>(Words());
  span = std::clamp(span, std::min(kLeastSpan, words), std::max(words, 1.0));
  first = std::clamp(first, 0.0, std::max(0.0, words - span));
  first_ = static_cast<std::uint64_t>(std::llround(first));
  // Start and width are rounded separately and can overshoot by one: of 1001 words, start 0.5 and
  // span 1000.5 round to 1 and 1001, which would end at 1002.
  last_ = std::min(Words(), first_ + static_cast<std::uint64_t>(std::llround(span)));
  following_ = last_ == Words();
}

// [1000, 2000) at fraction 0.25 and factor 2 has its anchor at 1250 and becomes [1125, 1625),
// where 1250 is again a quarter of the way in. Near the ends ClampSpan may shift the anchor.
void PlotControl::ZoomAround(double fraction, double factor) {
  const double span = static_cast<double>(last_ - first_);
  const double anchor = static_cast<double>(first_) + span * fraction;
  const double newSpan = span / factor;
  ClampSpan(anchor - newSpan * fraction, newSpan);
}

void PlotControl::Pan(double fraction) {
  const double span = static_cast<double>(last_ - first_);
  ClampSpan(static_cast<double>(first_) + span * fraction, span);
}

// False means the key did nothing here: Up or Down without Shift, or a marker key with no sample
// or placed marker to act on.
bool PlotControl::Key(PlotKey key, Modifiers modifiers, std::optional<Point> pointer) {
  if ((key == PlotKey::Up || key == PlotKey::Down)) {
    if (!modifiers.Shift) return false;
    const double factor = key == PlotKey::Up ? kZoomStep : 1 / kZoomStep;
    std::optional<std::size_t> lane;
    // Control skips the lookup, so `lane` stays empty and all lanes are zoomed, as they are with
    // the pointer off the lanes.
    if (!modifiers.Control && pointer) lane = LayoutWith(nullptr).LaneAt(pointer->Column(), pointer->Row());
    if (lane) {
      ZoomLane(zoom_, Layout(), *lane, factor);
    } else {
      ZoomAllLanes(zoom_, Layout(), factor);
    }
    return true;
  }
  // Tested before the switch, where the same keys would pan the view.
  if ((key == PlotKey::PanLeft || key == PlotKey::PanRight) && modifiers.Control) {
    return MoveChosenMarker(key == PlotKey::PanLeft ? -1 : 1);
  }
  switch (key) {
    case PlotKey::ZoomIn: ZoomAround(0.5, kZoomStep); break;
    case PlotKey::ZoomOut: ZoomAround(0.5, 1 / kZoomStep); break;
    case PlotKey::PanLeft: Pan(-kPanStep); break;
    case PlotKey::PanRight: Pan(kPanStep); break;
    case PlotKey::Start: SetSpan(0, last_ - first_); break;
    // The min keeps the subtraction from wrapping when the recording is shorter than the span.
    case PlotKey::End: SetSpan(Words() - std::min(Words(), last_ - first_), Words()); break;
    case PlotKey::ShowAll: ShowAll(); break;
    case PlotKey::ToggleOverlaid: mode_ = mode_ == PlotMode::Lanes ? PlotMode::Overlaid : PlotMode::Lanes; break;
    case PlotKey::ToggleVolts: volts_ = !volts_; break;
    case PlotKey::ToggleClock: clock_ = !clock_; break;
    case PlotKey::PlaceA: return PlaceByKey(Markers::kA, pointer);
    case PlotKey::PlaceB: return PlaceByKey(Markers::kB, pointer);
    case PlotKey::ClearMarkers: markers_.Clear(); break;
    case PlotKey::ToggleMeasurements: measuring_ = !measuring_; break;
    case PlotKey::Up:
    case PlotKey::Down: break;
  }
  return true;
}

bool PlotControl::Wheel(int steps, Modifiers modifiers, Point pointer) {
  if (steps == 0) return false;
  // kZoomStep^steps by products, not std::pow, whose last place differs
  // between the system libraries: exact up to 22 steps (1.25^22 is
  // 5^22 / 4^22, within a double's digits), past that the same rounding on
  // every build. Past a few thousand steps it is already 0 or infinite.
  const unsigned count = std::min(steps < 0 ? 0u - static_cast<unsigned>(steps) : static_cast<unsigned>(steps), 4000u);
  double factor = 1;
  for (unsigned i = 0; i < count; ++i) factor *= kZoomStep;
  if (steps < 0) factor = 1 / factor;
  if (modifiers.Shift && modifiers.Control) {
    ZoomAllLanes(zoom_, Layout(), factor);
  } else if (modifiers.Shift) {
    const auto lane = LayoutWith(nullptr).LaneAt(pointer.Column(), pointer.Row());
    if (!lane) return false;
    // Around the counts under the pointer.
    const PlotLayout layout = Layout();
    // The index was found in the bare layout but is used in the full one, so it is checked against
    // the latter's lanes.
    if (*lane < layout.Lanes.size()) ZoomLane(zoom_, layout, *lane, factor, layout.Lanes[*lane].CountsAt(pointer.Y));
  } else {
    const Box area = TracesArea();
    const double fraction =
        std::clamp((pointer.X - area.Left) / std::max(1, area.Width), 0.0, 1.0);
    ZoomAround(fraction, factor);
  }
  return true;
}

// Exactly one of the two modifiers over the traces places and grabs a marker, Control A and Shift
// B; any other press starts a pan.
void PlotControl::Press(Point pointer, Modifiers modifiers) {
  draggedMarker_.reset();
  if (modifiers.Control != modifiers.Shift && Words() > 0) {
    const PlotLayout layout = LayoutWith(nullptr);
    if (layout.Area.Contains(pointer.Column(), pointer.Row())) {
      draggedMarker_ = modifiers.Control ? Markers::kA : Markers::kB;
      PlaceMarker(*draggedMarker_, layout.SampleAt(pointer.X));
    }
  }
  dragging_ = true;
  dragStartX_ = pointer.X;
  dragStartFirst_ = first_;
}

void PlotControl::Drag(Point pointer) {
  if (!dragging_) return;
  if (draggedMarker_) {
    const PlotLayout layout = LayoutWith(nullptr);
    const double x = std::clamp(pointer.X, static_cast<double>(layout.Area.Left), static_cast<double>(layout.Area.Right()));
    PlaceMarker(*draggedMarker_, layout.SampleAt(x));
    return;
  }
  const double span = static_cast<double>(last_ - first_);
  // Measured from the press, not from the previous call, so rounding does not add up: 80 of 800
  // pixels to the left over a span of 8000 moves the start 800 samples later.
  const double moved = (dragStartX_ - pointer.X) / std::max(1, TracesArea().Width) * span;
  ClampSpan(static_cast<double>(dragStartFirst_) + moved, span);
}

// With a null view no samples are read and the extents stay empty, which is enough to find the
// lane or sample under the pointer. Otherwise the view is filled too, for the lanes' scales and
// for drawing. Lanes mode asks for the shown channels that the recording holds, Overlaid for all
// those switched on.
PlotLayout PlotControl::LayoutWith(DecimatedView* view) const {
  const PlotRequest request{.Bounds = bounds_,
                            .Mode = mode_,
                            .Channels = mode_ == PlotMode::Lanes ? LaneChannels() : shown_,
                            .First = first_,
                            .Last = last_,
                            .Rate = recording_ != nullptr ? recording_->Rate() : std::nullopt,
                            .Zoom = zoom_,
                            .Volts = ValuesInVolts() ? recording_->Calibration() : std::nullopt,
                            .Clock = ClockAxis() ? recording_->Start() : std::nullopt};
  ChannelExtents extents;
  if (view != nullptr && recording_ != nullptr) {
    // The area is needed before the layout exists: Decimate takes one column per pixel of its
    // width, and the layout in turn takes the extents that come out.
    const Box area = PlotAreaOf(request.Bounds, mode_, measure_, request.Volts.has_value());
    *view = Decimate(*recording_, first_, last_, static_cast<unsigned>(std::max(1, area.Width)));
    extents = ExtentsOf(*view);
  }
  return LayOutPlot(request, extents, measure_);
}

PlotLayout PlotControl::Layout() const {
  DecimatedView view;
  return LayoutWith(&view);
}

Box PlotControl::TracesArea() const {
  return PlotAreaOf(bounds_, mode_, measure_, ValuesInVolts());
}

PlotFrame PlotControl::Frame() const {
  PlotFrame frame;
  if (recording_ == nullptr || Words() == 0) {
    frame.Layout.Bounds = bounds_;
    frame.Pixels = PixelImage(bounds_.Left + bounds_.Width, bounds_.Top + bounds_.Height, kGroundRgb);
    frame.Message = recording_ == nullptr ? message_ : message_ + (message_.empty() ? "" : "\n") + "No samples yet.";
    return frame;
  }
  DecimatedView view;
  frame.Layout = LayoutWith(&view);
  frame.Pixels = DrawPlot(frame.Layout, view);
  // Comes after DrawPlot, whose image it draws over, and adds the markers' names to the layout's
  // labels.
  DrawMarkers(frame);
  return frame;
}

void PlotControl::DrawMarkers(PlotFrame& frame) const {
  const PlotLayout& layout = frame.Layout;
  const Box& area = layout.Area;
  if (!markers_.Any() || layout.Lanes.empty() || area.Empty() || layout.Last <= layout.First) return;
  // With the area 800 wide from 50 and samples [1000, 3000), a marker at 1500 is drawn at 50 + 500
  // * 800 / 2000 = 250.
  const auto span = static_cast<double>(layout.Last - layout.First);
  const int bottom = layout.Lanes.back().Area.Bottom();
  const int line = measure_.LineHeight;
  for (std::size_t m = 0; m < markers_.At.size(); ++m) {
    const auto& at = markers_.At[m];
    if (!at || *at < layout.First || *at >= layout.Last) continue;
    // Where the sample's column begins, as a tick's.
    const int x = area.Left + static_cast<int>(std::floor(static_cast<double>(*at - layout.First) * area.Width / span));
    frame.Pixels.Line(x, area.Top, x, bottom, kMarkerRgb, area);
    const std::string name = MarkerName(m);
    const int width = measure_.Width(name) + 2;
    // Right of its line at the top, or left of it at the right edge.
    const bool left = x + 3 + width > area.Right();
    frame.Layout.Labels.push_back({name, Box{left ? x - 2 - width : x + 3, area.Top + 1, width, line},
                                   left ? Align::Right : Align::Left, std::nullopt});
  }
}

std::string PlotControl::ReadoutAt(Point pointer) const {
  if (recording_ == nullptr || last_ <= first_) return {};
  const PlotLayout layout = LayoutWith(nullptr);
  if (!layout.Area.Contains(pointer.Column(), pointer.Row())) return {};
  const std::uint64_t word = layout.SampleAt(pointer.X);
  const auto rate = recording_->Rate();
  const auto volts = ValuesInVolts() ? recording_->Calibration() : std::nullopt;
  // The sample's number, its time from the start and its clock time.
  const auto whenText = [&](std::uint64_t w) {
    std::string text = "Sample " + std::to_string(w);
    if (rate) text += "   t = " + SecondsText(w, rate);
    if (const std::string clock = ClockText(w, rate, recording_->Start()); !clock.empty()) text += "   " + clock;
    return text;
  };
  const auto lane = layout.Mode == PlotMode::Lanes ? layout.LaneAt(pointer.Column(), pointer.Row()) : std::nullopt;
  // A lane tells its own channel's nearest sample, with that sample's number and time rather than
  // the pointer's.
  if (lane && layout.Lanes[*lane].Channel) {
    // The lane's channel's sample nearest the pointer, within a column or
    // two of it (or a few scans, zoomed in).
    const unsigned channel = *layout.Lanes[*lane].Channel;
    const std::uint64_t perColumn = (last_ - first_) / static_cast<std::uint64_t>(std::max(1, layout.Area.Width));
    const std::uint64_t reach = std::max<std::uint64_t>(2 * perColumn, 4 * format::kChannels);
    const std::string name = "Channel " + std::to_string(channel) + " lane   ";
    // Limited to the samples in view, unlike the marker values, which are searched for over the
    // whole recording.
    const auto found = NearestOfChannel(*recording_, word, channel, reach, first_, last_);
    if (!found) return name + whenText(word) + "   no channel " + std::to_string(channel) + " sample here";
    return name + whenText(found->Word) + "   " + ValueAndCountsText(found->Counts, volts);
  }
  std::string text = whenText(word);
  const format::Sample sample = recording_->At(word);
  if (sample.Invalid) {
    text += "   invalid word";
  } else {
    text += "   channel " + std::to_string(sample.Channel) + ": " + ValueAndCountsText(sample.Counts, volts);
  }
  return text;
}

}  // namespace viewer
