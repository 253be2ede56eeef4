/*
 * Words the measurements of a MeasureRequest without keeping any state. SpanMeasured picks the
 * samples to sum up; MeasurementText clamps them to the recording, gets their figures from one
 * StatisticsOf call and hands each measured channel's to ChannelLine. Values at the markers come
 * from a separate search, so a channel can have a value at a marker and yet no samples in the
 * span.
 */
#include "viewer/common/Measurements.h"

#include <algorithm>
#include <cmath>

#include "recording/Recording.h"
#include "recording/SpanStatistics.h"
#include "viewer/common/NearestSample.h"
#include "viewer/common/PlotLayout.h"
#include "viewer/common/Readings.h"

namespace viewer {

namespace {

std::string MarkerText(const MeasureRequest& request, std::size_t marker) {
  const auto& at = request.Placed.At[marker];
  if (!at) return std::string(MarkerName(marker)) + " not placed";
  std::string text = std::string(MarkerName(marker)) + ": sample " + std::to_string(*at);
  const std::string seconds = SecondsText(*at, request.Shown->Rate());
  return seconds.empty() ? text : text + ", " + seconds;
}

// Both markers must be placed; it is not checked here. The numbers become doubles before the
// subtraction, so B before A gives a negative time instead of wrapping: at 1000 words per second,
// A at 500 and B at 250 give -0.25 s and 4 Hz.
std::string DeltaText(const MeasureRequest& request) {
  const auto a = static_cast<double>(*request.Placed.At[Markers::kA]);
  const auto b = static_cast<double>(*request.Placed.At[Markers::kB]);
  const auto rate = request.Shown->Rate();
  if (!rate) return "B-A = " + SignificantText(b - a, 15) + " samples";
  const double seconds = (b - a) / *rate;
  std::string text = "\u0394t = " + SignificantText(seconds, 9) + " s";
  if (seconds != 0) text += "   1/\u0394t = " + SignificantText(1 / std::abs(seconds), 6) + " Hz";
  return text;
}

std::string ChannelLine(const MeasureRequest& request, unsigned channel, const recording::SpanFigures& figures) {
  std::string line = "Ch " + std::to_string(channel);
  std::optional<std::int16_t> values[2];
  for (std::size_t m = 0; m < 2; ++m) {
    const auto& at = request.Placed.At[m];
    if (!at) continue;
    // Searched over the whole recording, so a marker scrolled out of view keeps its value.
    const auto found =
        NearestOfChannel(*request.Shown, *at, channel, request.Reach, 0, request.Shown->WordCount());
    line += std::string("   ") + MarkerName(m) + " ";
    if (found) {
      values[m] = found->Counts;
      line += ValueText(found->Counts, request.Volts);
    } else {
      line += "none";
    }
  }
  // The counts are promoted to int, so even -32768 to 32767 gives 65535 without overflow.
  if (values[0] && values[1]) line += "   B-A " + ValueText(*values[1] - *values[0], request.Volts);
  if (figures.Count == 0) return line + "   no samples in the span";
  const auto value = [&](double counts) { return ValueText(counts, request.Volts); };
  return line + "   min " + value(figures.Min) + "   max " + value(figures.Max) + "   p-p " +
         value(figures.Max - figures.Min) + "   mean " + value(figures.Mean) + "   RMS " + value(figures.Rms);
}

}  // namespace

MeasuredSpan SpanMeasured(const MeasureRequest& request) {
  const Markers& placed = request.Placed;
  if (!placed.Both()) return {request.First, request.Last};
  const std::uint64_t a = *placed.At[Markers::kA];
  const std::uint64_t b = *placed.At[Markers::kB];
  // One past the later marker, so that its own sample counts: A at 20 and B at 10 give [10, 21).
  return {std::min(a, b), std::max(a, b) + 1};
}

std::string MeasurementText(const MeasureRequest& request) {
  if (request.Shown == nullptr || request.Shown->WordCount() == 0) return {};
  const MeasuredSpan span = SpanMeasured(request);
  // Both ends are clamped: with 500 words, a span of [900, 951) becomes the empty [500, 500) and
  // reads as "none".
  const std::uint64_t last = std::min(span.Last, request.Shown->WordCount());
  const std::uint64_t first = std::min(span.First, last);
  std::string text = MarkerText(request, Markers::kA) + "   " + MarkerText(request, Markers::kB);
  if (request.Placed.Both()) text += "   " + DeltaText(request);
  const std::string range = first < last ? std::to_string(first) + " to " + std::to_string(last - 1) : "none";
  text += request.Placed.Both() ? "   figures of samples " + range
                                : "   figures of the samples shown, " + range;
  const recording::SpanStatistics statistics = recording::StatisticsOf(*request.Shown, first, last);
  if (statistics.Unread > 0) text += " (" + std::to_string(statistics.Unread) + " of them not read yet)";
  if (!request.Volts) text += "   in counts";
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (!HasChannel(request.Channels, c)) continue;
    text += "\n" + ChannelLine(request, c, statistics.Channels[c]);
  }
  return text;
}

}  // namespace viewer
