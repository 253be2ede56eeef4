#pragma once

// What the operator does to a plot, whatever the window around it: the
// samples in view, following the newest, the channels shown, lanes or
// overlaid, the counts zoomed; the keys, the wheel and dragging; the
// readout under the pointer. A face tells it where the plot is and how its
// text measures, passes the input on in these terms, and paints Frame().
//
// Mouse: the wheel zooms around the pointer, dragging pans, a double click
// shows everything. Shift and the wheel zoom the counts of the lane under
// the pointer around the pointer, Ctrl+Shift and the wheel those of every
// lane. Keys: + and - zoom, Left and Right pan, Home goes to the start, End
// to the newest samples (and follows them); Shift+Up and Shift+Down zoom
// the counts of the lane under the pointer (of every lane when the pointer
// is on none), Ctrl+Shift+Up and Ctrl+Shift+Down those of every lane; F
// shows all and fits every lane to its data again; O overlays the traces
// in one plot and back. A lane's zoomed counts stay as they are while the
// view pans, until F. While the view reaches the last sample it follows a
// growing recording.
//
// Values are in volts when the name gives the range: V switches the scales
// and the readout to counts and back; T the time axis to clock time and
// back. Markers: a click with Ctrl places A at the pointer, with Shift B,
// and dragging on moves it; the keys A and B place theirs at the pointer
// (in the middle of the view when the pointer is not over the plot and the
// marker is not placed yet) and choose it; Ctrl+Left and Ctrl+Right move
// the chosen one by a column; C clears both. Placing a marker shows the
// measurements (MeasurementText); M shows or hides them.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "viewer/common/Decimation.h"
#include "viewer/common/Markers.h"
#include "viewer/common/PlotLayout.h"
#include "viewer/common/PlotPixels.h"

namespace viewer {

enum class PlotKey {
  ZoomIn,
  ZoomOut,
  PanLeft,
  PanRight,
  Start,
  End,
  ShowAll,
  ToggleOverlaid,
  Up,
  Down,
  ToggleVolts,
  ToggleClock,
  PlaceA,
  PlaceB,
  ClearMarkers,
  ToggleMeasurements,
};

struct Modifiers {
  bool Shift = false;
  bool Control = false;
};

// A pointer's place in the plot's pixels; a face may know it to a fraction.
struct Point {
  double X = 0;
  double Y = 0;

  int Column() const { return static_cast<int>(std::lround(X)); }
  int Row() const { return static_cast<int>(std::lround(Y)); }
};

// The plot drawn: where everything is, and its pixels but for the labels.
struct PlotFrame {
  PlotLayout Layout;
  PixelImage Pixels;
  // Written in the middle instead of a plot: why nothing is shown.
  std::string Message;
};

class PlotControl {
 public:
  static constexpr double kZoomStep = 1.25;
  static constexpr double kPanStep = 0.25;
  // Never closer than this many samples across the plot.
  static constexpr double kLeastSpan = 8;

  // The plot's rectangle in its window, and how its labels measure.
  void SetBounds(const Box& bounds) { bounds_ = bounds; }
  const Box& Bounds() const { return bounds_; }
  void SetMeasure(TextMeasure measure) { measure_ = std::move(measure); }

  // The recording shown (not owned; nullptr shows Message() instead).
  void SetRecording(const Recording* recording);
  const Recording* Shown() const { return recording_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  // The recording gained samples: a view that reached its end follows.
  void RecordingGrew();
  // The recording lost samples: the view keeps what it can of its span.
  void RecordingShrank() { SetSpan(first_, last_); }

  void SetShownChannels(std::uint8_t channels) { shown_ = channels; }
  std::uint8_t ShownChannels() const { return shown_; }
  PlotMode Mode() const { return mode_; }
  void SetMode(PlotMode mode) { mode_ = mode; }
  const VerticalZoom& CountsZoom() const { return zoom_; }
  // Whether values are shown in volts: asked for, and the name gives the
  // range; and whether the time axis is in clock time (asked for, and the
  // name gives the start and the rate).
  bool ValuesInVolts() const;
  bool ClockAxis() const;

  // The markers, and placing one (the chosen one from then on) at a sample.
  const Markers& PlacedMarkers() const { return markers_; }
  void PlaceMarker(std::size_t marker, std::uint64_t sample);
  // Whether the measurements are shown, and what they say (empty when not).
  bool Measuring() const { return measuring_; }
  std::string MeasurementText() const;

  // The samples in view, [First, Last).
  std::uint64_t First() const { return first_; }
  std::uint64_t Last() const { return last_; }
  void SetSpan(std::uint64_t first, std::uint64_t last);
  void ShowAll();
  void ZoomAround(double fraction, double factor);
  void Pan(double fraction);

  // The operator's input; `pointer` where it is over the plot. Each
  // returns whether it was the plot's: the view may have changed.
  bool Key(PlotKey key, Modifiers modifiers, std::optional<Point> pointer);
  bool Wheel(int steps, Modifiers modifiers, Point pointer);
  // Ctrl places marker A at the pointer, Shift marker B; dragging on then
  // moves it instead of the view.
  void Press(Point pointer, Modifiers modifiers = {});
  void Drag(Point pointer);
  void Release() {
    dragging_ = false;
    draggedMarker_.reset();
  }
  bool Dragging() const { return dragging_; }

  // Where everything is drawn (reads the file for the lanes' fitted
  // scales), and where the traces go (does not).
  PlotLayout Layout() const;
  Box TracesArea() const;
  // The plot as it is now, to be painted: reads the file.
  PlotFrame Frame() const;
  // What lies under the pointer, in words for the status bar; empty off
  // the traces.
  std::string ReadoutAt(Point pointer) const;

 private:
  std::uint64_t Words() const;
  // The channels that get a lane: shown, and in the recording.
  std::uint8_t LaneChannels() const;
  void ClampSpan(double first, double span);
  // The layout; with `view`, decimated into it and the scales fitted,
  // without it the layout of no data (where the lanes are, not their
  // scales).
  PlotLayout LayoutWith(DecimatedView* view) const;
  // Samples per column of the traces, at least one.
  std::uint64_t SamplesPerColumn() const;
  bool PlaceByKey(std::size_t marker, std::optional<Point> pointer);
  bool MoveChosenMarker(int columns);
  // The markers' lines and names over the frame's pixels.
  void DrawMarkers(PlotFrame& frame) const;

  const Recording* recording_ = nullptr;
  std::string message_;
  Box bounds_;
  TextMeasure measure_;
  std::uint8_t shown_ = 0xFF;
  PlotMode mode_ = PlotMode::Lanes;
  VerticalZoom zoom_;
  std::uint64_t first_ = 0;
  std::uint64_t last_ = 0;
  bool following_ = true;
  bool volts_ = true;
  bool clock_ = false;
  Markers markers_;
  bool measuring_ = false;
  std::optional<std::size_t> draggedMarker_;
  bool dragging_ = false;
  double dragStartX_ = 0;
  std::uint64_t dragStartFirst_ = 0;
};

}  // namespace viewer
