#include "viewer/common/PlotControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "recording/Recording.h"

namespace viewer {

using recording::BlockGroup;
using recording::SampleBlock;

namespace {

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
    if (!HasChannel(block.Present, channel) || block.FirstWord > word) continue;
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
    if (!HasChannel(block.Present, channel) || block.EndWord() <= word + 1) continue;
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

void PlotControl::SetRecording(const Recording* recording) {
  recording_ = recording;
  ShowAll();
}

std::uint64_t PlotControl::Words() const { return recording_ != nullptr ? recording_->WordCount() : 0; }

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

void PlotControl::SetSpan(std::uint64_t first, std::uint64_t last) {
  ClampSpan(static_cast<double>(first), static_cast<double>(last) - static_cast<double>(first));
}

void PlotControl::ShowAll() {
  zoom_.Clear();
  first_ = 0;
  last_ = Words();
  following_ = true;
}

void PlotControl::ClampSpan(double first, double span) {
  const auto words = static_cast<double>(Words());
  span = std::clamp(span, std::min(kLeastSpan, words), std::max(words, 1.0));
  first = std::clamp(first, 0.0, std::max(0.0, words - span));
  first_ = static_cast<std::uint64_t>(std::llround(first));
  last_ = std::min(Words(), first_ + static_cast<std::uint64_t>(std::llround(span)));
  following_ = last_ == Words();
}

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

bool PlotControl::Key(PlotKey key, Modifiers modifiers, std::optional<Point> pointer) {
  if ((key == PlotKey::Up || key == PlotKey::Down)) {
    if (!modifiers.Shift) return false;
    const double factor = key == PlotKey::Up ? kZoomStep : 1 / kZoomStep;
    std::optional<std::size_t> lane;
    if (!modifiers.Control && pointer) lane = LayoutWith(nullptr).LaneAt(pointer->Column(), pointer->Row());
    if (lane) {
      ZoomLane(zoom_, Layout(), *lane, factor);
    } else {
      ZoomAllLanes(zoom_, Layout(), factor);
    }
    return true;
  }
  switch (key) {
    case PlotKey::ZoomIn: ZoomAround(0.5, kZoomStep); break;
    case PlotKey::ZoomOut: ZoomAround(0.5, 1 / kZoomStep); break;
    case PlotKey::PanLeft: Pan(-kPanStep); break;
    case PlotKey::PanRight: Pan(kPanStep); break;
    case PlotKey::Start: SetSpan(0, last_ - first_); break;
    case PlotKey::End: SetSpan(Words() - std::min(Words(), last_ - first_), Words()); break;
    case PlotKey::ShowAll: ShowAll(); break;
    case PlotKey::ToggleOverlaid: mode_ = mode_ == PlotMode::Lanes ? PlotMode::Overlaid : PlotMode::Lanes; break;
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
    if (*lane < layout.Lanes.size()) ZoomLane(zoom_, layout, *lane, factor, layout.Lanes[*lane].CountsAt(pointer.Y));
  } else {
    const Box area = TracesArea();
    const double fraction =
        std::clamp((pointer.X - area.Left) / std::max(1, area.Width), 0.0, 1.0);
    ZoomAround(fraction, factor);
  }
  return true;
}

void PlotControl::Press(Point pointer) {
  dragging_ = true;
  dragStartX_ = pointer.X;
  dragStartFirst_ = first_;
}

void PlotControl::Drag(Point pointer) {
  if (!dragging_) return;
  const double span = static_cast<double>(last_ - first_);
  const double moved = (dragStartX_ - pointer.X) / std::max(1, TracesArea().Width) * span;
  ClampSpan(static_cast<double>(dragStartFirst_) + moved, span);
}

PlotLayout PlotControl::LayoutWith(DecimatedView* view) const {
  const PlotRequest request{.Bounds = bounds_,
                            .Mode = mode_,
                            .Channels = mode_ == PlotMode::Lanes ? LaneChannels() : shown_,
                            .First = first_,
                            .Last = last_,
                            .Rate = recording_ != nullptr ? recording_->Rate() : std::nullopt,
                            .Zoom = zoom_};
  ChannelExtents extents;
  if (view != nullptr && recording_ != nullptr) {
    const Box area = PlotAreaOf(request.Bounds, mode_, measure_);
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
  return PlotAreaOf(bounds_, mode_, measure_);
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
  return frame;
}

std::string PlotControl::ReadoutAt(Point pointer) const {
  if (recording_ == nullptr || last_ <= first_) return {};
  const PlotLayout layout = LayoutWith(nullptr);
  if (!layout.Area.Contains(pointer.Column(), pointer.Row())) return {};
  const std::uint64_t word = layout.SampleAt(pointer.X);
  const auto rate = recording_->Rate();
  const auto timeText = [&](std::uint64_t w) {
    return rate ? "   t = " + SignificantText(static_cast<double>(w) / *rate, 9) + " s" : std::string();
  };
  const auto lane = layout.Mode == PlotMode::Lanes ? layout.LaneAt(pointer.Column(), pointer.Row()) : std::nullopt;
  if (lane && layout.Lanes[*lane].Channel) {
    // The lane's channel's sample nearest the pointer, within a column or
    // two of it (or a few scans, zoomed in).
    const unsigned channel = *layout.Lanes[*lane].Channel;
    const std::uint64_t perColumn = (last_ - first_) / static_cast<std::uint64_t>(std::max(1, layout.Area.Width));
    const std::uint64_t reach = std::max<std::uint64_t>(2 * perColumn, 4 * format::kChannels);
    const std::string name = "Channel " + std::to_string(channel) + " lane   ";
    const auto found = NearestOfChannel(*recording_, word, channel, reach, first_, last_);
    if (!found) {
      return name + "Sample " + std::to_string(word) + timeText(word) + "   no channel " + std::to_string(channel) +
             " sample here";
    }
    return name + "Sample " + std::to_string(found->Word) + timeText(found->Word) + "   " +
           std::to_string(found->Counts) + " counts";
  }
  std::string text = "Sample " + std::to_string(word) + timeText(word);
  const format::Sample sample = recording_->At(word);
  if (sample.Invalid) {
    text += "   invalid word";
  } else {
    text += "   channel " + std::to_string(sample.Channel) + ": " + std::to_string(sample.Counts) + " counts";
  }
  return text;
}

}  // namespace viewer
