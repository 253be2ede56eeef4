// The readout in volts and clock time, and the markers: placed and moved
// by the mouse and the keys, drawn over the lanes, and what they measure,
// against values worked out from the file's samples (MarkerCase.h).
#include <gtest/gtest.h>

#include <string>

#include "MarkerCase.h"
#include "format/Calibration.h"
#include "platform/Env.h"
#include "recording/RecordLines.h"
#include "recording/RecordingFiles.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"
#include "viewer/common/PlotControl.h"
#include "viewer/common/PlotPixels.h"
#include "viewer/common/ViewerSession.h"

namespace {

using namespace viewer;
using namespace recording_test;
using viewer_test::kMarkerA;
using viewer_test::kMarkerB;
using viewer_test::kMarkerBClicked;
using viewer_test::kMarkerFirst;

TextMeasure FixedMeasure() {
  return TextMeasure{14, [](std::string_view text) { return 7 * static_cast<int>(text.size()); }};
}

class MarkersTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(LogName(format::lfRaw)); }

  void Open(const std::string& name) {
    WriteFile(name, LogBytes(format::lfRaw, viewer_test::MarkerWords()));
    ASSERT_TRUE(session.Open((scratch.Path() / name).string()));
    ASSERT_TRUE(testing_support::PollUntil([this] { return !session.IndexingNow(); }, testing_support::kHangDeadline,
                                           [this] { session.IndexingTick(); }));
    session.IndexingTick();
    Plot().SetBounds(Box{0, 0, 800, 400});
    Plot().SetMeasure(FixedMeasure());
    OneSamplePerColumn();
  }

  PlotControl& Plot() { return session.Plot(); }

  // A sample per column from kMarkerFirst: column x holds sample
  // kMarkerFirst + x - the area's left.
  void OneSamplePerColumn() {
    const Box area = Plot().TracesArea();
    Plot().SetSpan(kMarkerFirst, kMarkerFirst + static_cast<std::uint64_t>(area.Width));
  }

  Point AtSample(std::uint64_t sample, unsigned lane = 0) {
    const PlotLayout layout = Plot().Layout();
    const Box& area = layout.Lanes[lane].Area;
    return Point{static_cast<double>(layout.Area.Left) + static_cast<double>(sample - Plot().First()),
                 static_cast<double>(area.Top + area.Height / 2)};
  }

  std::optional<std::uint64_t> At(std::size_t marker) { return Plot().PlacedMarkers().At[marker]; }

  testing_support::ScratchDirectory scratch;
  ViewerSession session{platform::DefaultEnv()};
};

std::string Volts(int counts) { return format::Calibration::ForRange(1)->VoltsText(counts); }

// Under the pointer: the channel, the sample, its time and clock time, its
// value in volts and in counts; in counts alone after V.
TEST_F(MarkersTest, TheReadoutTellsVoltsCountsTimeAndClockTime) {
  const int counts = viewer_test::MarkerCounts(1100);
  EXPECT_EQ(Plot().ReadoutAt(AtSample(1100, 4)), "Channel 4 lane   Sample 1100   t = 1.1 s   2024-01-02 03:04:06.100   " +
                                                     Volts(counts) + "   " + std::to_string(counts) + " counts");
  ASSERT_TRUE(Plot().Key(PlotKey::ToggleVolts, {}, std::nullopt));
  EXPECT_FALSE(Plot().ValuesInVolts());
  OneSamplePerColumn();
  EXPECT_EQ(Plot().ReadoutAt(AtSample(1100, 4)), "Channel 4 lane   Sample 1100   t = 1.1 s   2024-01-02 03:04:06.100   " +
                                                     std::to_string(counts) + " counts");
  Plot().Key(PlotKey::ToggleVolts, {}, std::nullopt);
  Plot().SetMode(PlotMode::Overlaid);
  OneSamplePerColumn();
  const int at1203 = viewer_test::MarkerCounts(1203);
  EXPECT_EQ(Plot().ReadoutAt(AtSample(1203)), "Sample 1203   t = 1.203 s   2024-01-02 03:04:06.203   channel 3: " +
                                                  Volts(at1203) + "   " + std::to_string(at1203) + " counts");
}

// A name without a range: counts, and the status says why.
TEST_F(MarkersTest, WithoutARangeValuesAreInCounts) {
  Open("20240102_030405 1000 Hz @ 9 Raw.bin");
  EXPECT_FALSE(Plot().ValuesInVolts());
  EXPECT_NE(session.StatusText().find("The name gives no range: values in counts."), std::string::npos)
      << session.StatusText();
  const int counts = viewer_test::MarkerCounts(1100);
  EXPECT_EQ(Plot().ReadoutAt(AtSample(1100, 4)),
            "Channel 4 lane   Sample 1100   t = 1.1 s   2024-01-02 03:04:06.100   " + std::to_string(counts) + " counts");
  Open(LogName(format::lfRaw));
  EXPECT_TRUE(Plot().ValuesInVolts());
  EXPECT_EQ(session.StatusText().find("no range"), std::string::npos);
}

TEST_F(MarkersTest, TheClockKeySwitchesTheTimeAxis) {
  const auto hasLabel = [this](const std::string& text) {
    for (const Label& label : Plot().Layout().Labels) {
      if (label.Text == text) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasLabel("time"));
  EXPECT_FALSE(Plot().ClockAxis());
  Plot().Key(PlotKey::ToggleClock, {}, std::nullopt);
  EXPECT_TRUE(Plot().ClockAxis());
  EXPECT_TRUE(hasLabel("clock"));
  EXPECT_FALSE(hasLabel("time"));
  Plot().Key(PlotKey::ToggleClock, {}, std::nullopt);
  EXPECT_TRUE(hasLabel("time"));
}

// With the run record beside the file, the start is its own, to the
// microsecond, for the readout and the clock axis alike, and the status
// tells the record's settings and how the run ended; a record set aside is
// told, and the name's start taken.
TEST_F(MarkersTest, TheRunRecordGivesTheStartToTheMicrosecondAndItsSettings) {
  namespace rec = format::record;
  const std::string name = LogName(format::lfRaw);
  const std::string start = recording_test::StartText(name)
                                .Number(rec::kWordRate, 1000)
                                .Text(rec::kRateTyped, "1000")
                                .Text(rec::kLocalStart, "2024-01-02T03:04:05.987654+01:00");
  const auto clockLabels = [this] {
    std::vector<std::string> labels;
    for (const Label& label : Plot().Layout().Labels) {
      if (label.Text.starts_with("03:04:")) labels.push_back(label.Text);
    }
    return labels;
  };
  const struct {
    const char* What;
    std::string Record;
    const char* Clock;       // of sample 1100
    const char* FirstLabel;  // of the clock axis, at sample 1000 to a tenth of a second
    std::string Status;
  } cases[] = {
      {"an end", start + recording_test::EndText(5, 4000).Line(), "2024-01-02 03:04:07.088", "03:04:07.0",
       "Board 1 (sim), \u00B15V, 4 channels differential, started 2024-01-02T03:04:05.987654+01:00, ended: Stop was "
       "pressed"},
      {"no end", start, "2024-01-02 03:04:07.088", "03:04:07.0",
       "Board 1 (sim), \u00B15V, 4 channels differential, started 2024-01-02T03:04:05.987654+01:00, no end in its run "
       "record (still recording, or it did not end cleanly)"},
      {"another file's", recording_test::StartText("other Raw.bin").Line(), "2024-01-02 03:04:06.100", "03:04:06.0",
       "The run record beside it is set aside: settings from its name."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile(name + ".run.jsonl", c.Record);
    Open(name);
    const std::string readout = Plot().ReadoutAt(AtSample(1100, 4));
    EXPECT_TRUE(readout.starts_with(std::string("Channel 4 lane   Sample 1100   t = 1.1 s   ") + c.Clock + "   "))
        << readout;
    EXPECT_NE(session.StatusText().find("   " + c.Status), std::string::npos) << session.StatusText();
    Plot().Key(PlotKey::ToggleClock, {}, std::nullopt);
    ASSERT_TRUE(Plot().ClockAxis());
    const std::vector<std::string> labels = clockLabels();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), c.FirstLabel);
    Plot().Key(PlotKey::ToggleClock, {}, std::nullopt);
  }
}

// Ctrl and a click place A, Shift and a click B, dragging on moves it
// (not the view); Ctrl+Left and Ctrl+Right move the chosen one a column.
TEST_F(MarkersTest, TheMouseAndTheKeysPlaceAndMoveThem) {
  Plot().Press(AtSample(kMarkerA), Modifiers{false, true});
  Plot().Release();
  EXPECT_EQ(At(Markers::kA), kMarkerA);
  EXPECT_FALSE(At(Markers::kB));
  Plot().Press(AtSample(kMarkerBClicked), Modifiers{true, false});
  Plot().Release();
  EXPECT_EQ(At(Markers::kB), kMarkerBClicked);
  EXPECT_EQ(Plot().PlacedMarkers().Chosen, Markers::kB);
  EXPECT_TRUE(Plot().Key(PlotKey::PanRight, Modifiers{false, true}, std::nullopt));
  EXPECT_TRUE(Plot().Key(PlotKey::PanRight, Modifiers{false, true}, std::nullopt));
  EXPECT_EQ(At(Markers::kB), kMarkerB);
  EXPECT_EQ(At(Markers::kA), kMarkerA);
  EXPECT_EQ(Plot().First(), kMarkerFirst);  // the view stays

  // A at the pointer by its key, chosen, moved left.
  Plot().Key(PlotKey::PlaceA, {}, AtSample(1050));
  EXPECT_EQ(At(Markers::kA), 1050u);
  Plot().Key(PlotKey::PanLeft, Modifiers{false, true}, std::nullopt);
  EXPECT_EQ(At(Markers::kA), 1049u);
  // B's key without the pointer only chooses it, as it is placed.
  Plot().Key(PlotKey::PlaceB, {}, std::nullopt);
  Plot().Key(PlotKey::PanLeft, Modifiers{false, true}, std::nullopt);
  EXPECT_EQ(At(Markers::kB), kMarkerB - 1);
  EXPECT_EQ(At(Markers::kA), 1049u);

  // Dragged with Ctrl held from the press.
  Plot().Press(AtSample(1010), Modifiers{false, true});
  Plot().Drag(AtSample(1020));
  Plot().Release();
  EXPECT_EQ(At(Markers::kA), 1020u);
  EXPECT_EQ(Plot().First(), kMarkerFirst);

  // Cleared; placed by key without the pointer, in the middle of the view.
  Plot().Key(PlotKey::ClearMarkers, {}, std::nullopt);
  EXPECT_FALSE(Plot().PlacedMarkers().Any());
  EXPECT_FALSE(Plot().Key(PlotKey::PanLeft, Modifiers{false, true}, std::nullopt));
  Plot().Key(PlotKey::PlaceB, {}, std::nullopt);
  EXPECT_EQ(At(Markers::kB), Plot().First() + (Plot().Last() - Plot().First()) / 2);
  // Moves stop at the recording's ends.
  Plot().PlaceMarker(Markers::kB, 0);
  Plot().Key(PlotKey::PanLeft, Modifiers{false, true}, std::nullopt);
  EXPECT_EQ(At(Markers::kB), 0u);
  Plot().PlaceMarker(Markers::kB, viewer_test::kMarkerWords + 5);
  EXPECT_EQ(At(Markers::kB), viewer_test::kMarkerWords - 1);
}

// Drawn as lines down the lanes at their samples' columns, named A and B.
TEST_F(MarkersTest, TheyAreDrawnAcrossTheLanes) {
  Plot().PlaceMarker(Markers::kA, kMarkerA);
  Plot().PlaceMarker(Markers::kB, kMarkerB);
  const PlotFrame frame = Plot().Frame();
  const Box& area = frame.Layout.Area;
  for (const std::uint64_t sample : {kMarkerA, kMarkerB}) {
    const int x = area.Left + static_cast<int>(sample - kMarkerFirst);
    for (const Lane& lane : frame.Layout.Lanes) {
      EXPECT_EQ(frame.Pixels.At(x, lane.Area.Top + lane.Area.Height / 3), PixelOf(Rgb{0, 0, 0})) << sample;
    }
  }
  int names = 0;
  for (const Label& label : frame.Layout.Labels) names += label.Text == "A" || label.Text == "B";
  EXPECT_EQ(names, 2);
}

// Δt, 1/Δt, each channel's value at A and B and their difference, and its
// figures between them, in volts; in counts after V; over the samples
// shown without both markers.
TEST_F(MarkersTest, TheMeasurementsAreWorkedOutFromTheSamples) {
  EXPECT_EQ(Plot().MeasurementText(), "");  // not shown yet
  Plot().PlaceMarker(Markers::kA, kMarkerA);
  Plot().PlaceMarker(Markers::kB, kMarkerB);
  EXPECT_TRUE(Plot().Measuring());
  const std::string text = Plot().MeasurementText();
  EXPECT_EQ(text, viewer_test::MarkerMeasurement(kMarkerA, kMarkerB));
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "A: sample 1100, 1.1 s   B: sample 1302, 1.302 s   \u0394t = 0.202 s   1/\u0394t = 4.9505 Hz   "
            "figures of samples 1100 to 1302");
  // B before A: the same span, Δt negative.
  Plot().PlaceMarker(Markers::kB, 1000);
  EXPECT_EQ(Plot().MeasurementText(), viewer_test::MarkerMeasurement(kMarkerA, 1000));
  EXPECT_NE(Plot().MeasurementText().find("\u0394t = -0.1 s   1/\u0394t = 10 Hz"), std::string::npos);

  Plot().Key(PlotKey::ToggleVolts, {}, std::nullopt);
  const std::string counts = Plot().MeasurementText();
  const int atA = viewer_test::MarkerCounts(1100);
  EXPECT_NE(counts.find("in counts\nCh 0   A "), std::string::npos) << counts;
  EXPECT_NE(counts.find("\nCh 4   A " + std::to_string(atA) + " counts   B "), std::string::npos) << counts;

  Plot().Key(PlotKey::ClearMarkers, {}, std::nullopt);
  const std::string shown = Plot().MeasurementText();
  EXPECT_EQ(shown.substr(0, shown.find('\n')), "A not placed   B not placed   figures of the samples shown, " +
                                                   std::to_string(Plot().First()) + " to " +
                                                   std::to_string(Plot().Last() - 1) + "   in counts");
  // M hides them, and shows them again.
  Plot().Key(PlotKey::ToggleMeasurements, {}, std::nullopt);
  EXPECT_EQ(Plot().MeasurementText(), "");
  Plot().Key(PlotKey::ToggleMeasurements, {}, std::nullopt);
  EXPECT_NE(Plot().MeasurementText(), "");
}

}  // namespace
