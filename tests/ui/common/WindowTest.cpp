// What both logger windows do alike, written once over WindowDriver and
// run against each face: the Qt window in ui_tests, the Windows window in
// ui_win32_tests (each defines TheFace() with its driver). The rules
// themselves are tested with their tables of cases in ui_common_tests and
// control_tests; here the windows show they follow them, and whole runs
// on the simulated board leave the files they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/RunChecks.h"
#include "common/WindowDriver.h"
#include "format/Calibration.h"
#include "logging/AbandonedSyncs.h"
#include "logging/Notifications.h"
#include "support/FaultEnv.h"
#include "support/HangRelease.h"
#include "support/PollUntil.h"
#include "support/ScratchDirectory.h"

namespace window_tests {

namespace {

namespace fs = std::filesystem;
using ui::Control;

class WindowTest : public ::testing::TestWithParam<Face> {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }

  static std::unique_ptr<WindowDriver> MakeWindow() { return GetParam().Make(); }

  std::vector<fs::path> LogFiles() const { return window_tests::LogFiles(scratch_.Path()); }
  fs::path OnlyLogFile(const std::string& suffix, std::uint8_t format) const {
    return window_tests::OnlyLogFile(scratch_.Path(), suffix, format);
  }

  testing_support::ScratchDirectory scratch_;
};

// ------------------------------------------------------------ initial state

TEST_P(WindowTest, InitialControlsMatchTheLayout) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  EXPECT_EQ(w.Title(), "MainForm");
  EXPECT_TRUE(w.HasIcon());

  EXPECT_EQ(w.Text(Control::GroupBox1), "Device");
  EXPECT_EQ(w.Text(Control::RangeRadios), "Range");
  EXPECT_EQ(w.Text(Control::LogFormatRadios), "Log Format");
  EXPECT_EQ(w.ItemTexts(Control::RangeRadios),
            (std::vector<std::string>{"\xC2\xB1" "12V", "\xC2\xB1" "5V", "\xC2\xB1" "2.5V", "\xC2\xB1" "1.25V",
                                      "\xC2\xB1.625V", "\xC2\xB1.3125V", "\xC2\xB1" "10V"}));
  // A file's name carries the chosen item's position, which the readers
  // calibrate by: their table names the ranges as the window does.
  std::vector<std::string> calibrated;
  for (const format::InputRange& range : format::kInputRanges) calibrated.emplace_back(range.Label);
  EXPECT_EQ(w.ItemTexts(Control::RangeRadios), calibrated);
  EXPECT_EQ(w.ItemTexts(Control::LogFormatRadios),
            (std::vector<std::string>{"None", "Raw", "Single Sample", "All Channels", "Clear All"}));
  EXPECT_EQ(w.Window().RangeIndex(), 1);
  EXPECT_EQ(w.Window().LogFormatIndex(), 3);

  EXPECT_EQ(w.Text(Control::DifferentialCheck), "Differential");
  EXPECT_FALSE(w.Window().Differential());
  EXPECT_EQ(w.Text(Control::Label3), "Channels");
  EXPECT_EQ(w.Text(Control::Label1), "Speed (decimal Hz)");
  EXPECT_EQ(w.Window().ChannelText(), "8");
  EXPECT_EQ(w.Window().RateText(), "100000");
  EXPECT_EQ(w.Text(Control::DepthLabel), "");

  EXPECT_EQ(w.Text(Control::GoButton), "&Go");
  EXPECT_EQ(w.Text(Control::StopButton), "&Stop");
  EXPECT_TRUE(w.Enabled(Control::GoButton));
  EXPECT_FALSE(w.Enabled(Control::StopButton));
  for (const Control c : {Control::DeviceCombo, Control::RangeRadios, Control::DifferentialCheck, Control::ChEdit,
                          Control::HzEdit, Control::LogFormatRadios}) {
    EXPECT_TRUE(w.Enabled(c)) << static_cast<int>(c);
  }
  EXPECT_EQ(w.Text(Control::LogMemo), "");
}

TEST_P(WindowTest, LayoutGeometryAt96Dpi) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Show();
  ASSERT_EQ(w.ClientArea(), (Rect{0, 0, 446, 532}));
  const struct {
    Control Placed;
    Rect Where;  // left, top, right, bottom in the client area
  } expected[] = {
      {Control::LogMemo, {0, 0, 152, 532}},
      {Control::GroupBox1, {152, 0, 446, 38}},
      {Control::RangeRadios, {152, 38, 446, 150}},
      {Control::DifferentialCheck, {152, 150, 446, 166}},
      {Control::Label3, {152, 166, 446, 183}},
      {Control::ChEdit, {160, 185, 438, 206}},
      {Control::Label1, {152, 206, 446, 223}},
      {Control::HzEdit, {160, 222, 438, 243}},
      {Control::LogFormatRadios, {152, 246, 446, 334}},
      {Control::GoButton, {158, 340, 278, 364}},
      {Control::StopButton, {318, 340, 438, 364}},
      {Control::DepthLabel, {152, 385, 446, 402}},
  };
  for (const auto& e : expected) {
    const Rect r = w.Placed(e.Placed);
    EXPECT_EQ(r, e.Where) << "control " << static_cast<int>(e.Placed) << ": " << r.Left << "," << r.Top << " "
                          << r.Right << "," << r.Bottom;
  }
  EXPECT_EQ(w.Placed(Control::DeviceCombo).Bottom - w.Placed(Control::DeviceCombo).Top, 21);

  // A larger window widens and lengthens the run log only.
  w.ResizeClientArea(646, 600);
  EXPECT_EQ(w.Placed(Control::LogMemo), (Rect{0, 0, 352, 600}));
  EXPECT_EQ(w.Placed(Control::DepthLabel), (Rect{352, 385, 646, 402}));
}

TEST_P(WindowTest, TabOrder) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Show();
  // The window opens with the focus on the first control of the order.
  ASSERT_EQ(w.Focused(), Control::DeviceCombo);
  const auto visit = [&w](int steps) {
    std::vector<std::optional<Control>> visited{w.Focused()};
    for (int i = 0; i < steps; ++i) {
      w.PressKey(*visited.back(), Key::Tab);
      visited.push_back(w.Focused());
      if (!visited.back()) break;
    }
    return visited;
  };
  // Stop is disabled, so it is passed over; and round again.
  EXPECT_EQ(visit(8), (std::vector<std::optional<Control>>{Control::DeviceCombo, Control::RangeRadios,
                                                            Control::DifferentialCheck, Control::ChEdit,
                                                            Control::HzEdit, Control::LogFormatRadios,
                                                            Control::GoButton, Control::LogMemo,
                                                            Control::DeviceCombo}));
  // While a run goes only the channel count, the log format, Stop and the
  // run log take the focus.
  w.Window().EnableSettings(false);
  w.Window().EnableStop(true);
  w.Focus(Control::ChEdit);
  EXPECT_EQ(visit(4), (std::vector<std::optional<Control>>{Control::ChEdit, Control::LogFormatRadios,
                                                            Control::StopButton, Control::LogMemo, Control::ChEdit}));
}

// ---------------------------------------------------------- Differential rule

TEST_P(WindowTest, ChannelCountFollowsTheDifferentialBox) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  ASSERT_FALSE(w.Window().Differential());
  ASSERT_EQ(w.Window().ChannelText(), "8");
  w.Click(Control::DifferentialCheck);
  ASSERT_TRUE(w.Window().Differential());
  EXPECT_EQ(w.Window().ChannelText(), "4");
  EXPECT_TRUE(w.Recorded().Errors.empty());
}

// ------------------------------------------------------------- notifications

TEST_P(WindowTest, NotificationsFromAWorkerThreadArriveInOrder) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  constexpr int kLines = 500;
  std::thread worker([handle = w.Window().Handle()] {
    ASSERT_TRUE(logging::PostLogText(handle, ""));  // an empty line is a line
    for (int i = 0; i < kLines; ++i) {
      logging::PostLogText(handle, "line " + std::to_string(i));
      logging::PostQueueDepth(handle, static_cast<std::size_t>(i % 7));
    }
    logging::PostQueueDepth(handle, 3);
  });
  worker.join();
  w.Window().ProcessMessages();
  const std::vector<std::string> lines = w.RunLogLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines + 1));
  EXPECT_EQ(lines[0], "");
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i) + 1], "line " + std::to_string(i));
  EXPECT_EQ(w.Text(Control::DepthLabel), "Backed Up 3");
}

// The backlog rule: the label shows the count, 256 halts the run, and Stop
// runs nested inside the depth handler and handles notifications itself;
// the backlog reported meanwhile starts no second Stop because Stop
// disables its button first.
TEST_P(WindowTest, HaltRunsStopNestedAndStartsOnlyOne) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Window().EnableStop(true);
  std::string labelSeenInsideStop;
  w.Recorded().OnStop = [&] {
    w.Window().EnableStop(false);
    logging::PostQueueDepth(w.Window().Handle(), 300);
    logging::PostLogText(w.Window().Handle(), "drained");
    w.Window().ProcessMessages();
    labelSeenInsideStop = w.Text(Control::DepthLabel);
  };
  ASSERT_TRUE(logging::PostQueueDepth(w.Window().Handle(), 256));
  w.Window().ProcessMessages();
  EXPECT_EQ(w.Recorded().StopClicks, 1);
  EXPECT_EQ(labelSeenInsideStop, "Backed Up 300");
  EXPECT_EQ(w.RunLogLines(), (std::vector<std::string>{kHaltLine1, kHaltLine2, "drained"}));
}

TEST_P(WindowTest, AFailedWriteHaltsTheRun) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Window().EnableStop(true);
  ASSERT_TRUE(logging::PostWriteFailed(w.Window().Handle()));
  w.Window().ProcessMessages();
  EXPECT_EQ(w.Recorded().StopClicks, 1);
  EXPECT_EQ(w.RunLogLines(), std::vector<std::string>{kWriteFailedLine});
}

// A window that is gone refuses posts, and the texts still waiting for it
// are freed with it: deleted while open, or closed first.
TEST_P(WindowTest, AWindowThatIsGoneRefusesPostsAndFreesQueuedTexts) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed, then deleted" : "deleted");
    const auto window = MakeWindow();
    WindowDriver& w = *window;
    const platform::WindowHandle handle = w.Window().Handle();
    ASSERT_NE(handle, platform::kNoWindow);
    ASSERT_TRUE(logging::PostLogText(handle, "never shown"));
    ASSERT_TRUE(logging::PostQueueDepth(handle, 5));
    if (closed) {
      EXPECT_TRUE(w.Close());
      EXPECT_FALSE(w.IsOpen());
      EXPECT_EQ(w.Recorded().StopClicks, 0);  // closing is not Stop's cancel command
      // The Windows dialog is destroyed by closing, the Qt window hidden.
      if (w.ClosingDestroys()) {
        EXPECT_FALSE(logging::PostQueueDepth(handle, 1));
      }
    }
    w.Delete();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(logging::PostLogText(handle, "too late"));
    EXPECT_FALSE(logging::PostQueueDepth(handle, 1));
    EXPECT_FALSE(w.NotificationQueued());
  }
}

// The run log is editable: a line starts on a line of its own also after
// text the operator typed there.
TEST_P(WindowTest, RunLogLinesStartOnALineOfTheirOwnAfterTypedText) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.TypeIntoRunLog("typed");
  w.Window().AppendLog("first");
  w.Window().AppendLog("second");
  EXPECT_EQ(w.RunLogLines(), (std::vector<std::string>{"typed", "first", "second"}));
}

// -------------------------------------------------------------- the keyboard

TEST_P(WindowTest, EnterPressesGoAndEscapePressesStopWhenEnabled) {
  const struct {
    const char* Name;
    Key Pressed;
    bool Running;   // Go disabled, Stop enabled, as during a run
    bool InRunLog;  // otherwise the focus is in the channel field
    int GoClicks, StopClicks;
  } cases[] = {{"EnterIdle", Key::Enter, false, false, 1, 0},
               {"KeypadEnterIdle", Key::KeypadEnter, false, false, 1, 0},
               {"EnterRunning", Key::Enter, true, false, 0, 0},
               {"EscapeIdle", Key::Escape, false, false, 0, 0},
               {"EscapeRunning", Key::Escape, true, false, 0, 1},
               // The run log is editable: Enter there starts a new line.
               {"EnterInTheRunLog", Key::Enter, false, true, 0, 0},
               {"EscapeInTheRunLog", Key::Escape, true, true, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto window = MakeWindow();
    WindowDriver& w = *window;
    w.Show();
    w.Window().EnableSettings(!c.Running);
    w.Window().EnableStop(c.Running);
    const Control target = c.InRunLog ? Control::LogMemo : Control::ChEdit;
    w.Focus(target);
    w.PressKey(target, c.Pressed);
    EXPECT_EQ(w.Recorded().GoClicks, c.GoClicks);
    EXPECT_EQ(w.Recorded().StopClicks, c.StopClicks);
    EXPECT_TRUE(w.IsOpen());
  }
}

// ------------------------------------------------------------------ error box

TEST_P(WindowTest, AnEscapingExceptionIsShownAndTheWindowCarriesOn) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Recorded().OnGo = [] { throw control::SettingsError("'abc' is not a valid integer value"); };
  w.Click(Control::GoButton);
  EXPECT_EQ(w.Recorded().Errors, std::vector<std::string>{"'abc' is not a valid integer value."});
  w.Recorded().OnGo = nullptr;
  w.Click(Control::GoButton);
  EXPECT_EQ(w.Recorded().GoClicks, 2);
  EXPECT_EQ(w.Recorded().Errors.size(), 1u);
}

// ------------------------------------------------------------------ whole runs
//
// These drive the real Go and Stop commands (control::RunCommands) and the
// simulated board, and check the log files a run leaves.

TEST_P(WindowTest, GoThenStopWritesTheLogFile) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Recorded().RealCommands = true;
  w.Show();
  w.Select(Control::LogFormatRadios, format::lfRaw);
  w.Click(Control::GoButton);
  ASSERT_EQ(w.Commands().State(), control::RunState::Running);
  for (const Control c :
       {Control::DeviceCombo, Control::RangeRadios, Control::DifferentialCheck, Control::HzEdit, Control::GoButton}) {
    EXPECT_FALSE(w.Enabled(c)) << static_cast<int>(c);
  }
  EXPECT_TRUE(w.Enabled(Control::StopButton));
  EXPECT_TRUE(w.Enabled(Control::ChEdit));
  EXPECT_TRUE(w.Enabled(Control::LogFormatRadios));
  EXPECT_TRUE(Contains(w.RunLogLines(), "DMADataSize = 7800"));
  EXPECT_TRUE(Contains(w.RunLogLines(), "Start/Stop = "));

  ASSERT_TRUE(w.Until([] { return sim::WordsDelivered() >= 4 * 7680; }));
  // A picture of a running window for a person to look at.
  w.SavePicture("running.png");
  w.Click(Control::StopButton);
  EXPECT_EQ(w.Commands().State(), control::RunState::Idle);
  EXPECT_TRUE(w.Enabled(Control::GoButton));
  EXPECT_FALSE(w.Enabled(Control::StopButton));
  EXPECT_FALSE(sim::DmaStarted(0));
  // Stop returns once the run is done; its last depth may still be queued.
  w.Window().ProcessMessages();
  EXPECT_EQ(w.Text(Control::DepthLabel), "");
  EXPECT_TRUE(w.Recorded().Errors.empty());
  ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1", format::lfRaw), 8);
}

TEST_P(WindowTest, BacklogOf256HaltsTheRun) {
  // An unpaced board outruns the writer at once.
  sim::SetPaced(false);
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Recorded().RealCommands = true;
  w.Select(Control::LogFormatRadios, format::lfClearAll);
  w.Click(Control::GoButton);
  ASSERT_EQ(w.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(w.Until([&] { return w.Commands().State() == control::RunState::Idle; }));
  const std::vector<std::string> lines = w.RunLogLines();
  const auto halt = std::find(lines.begin(), lines.end(), kHaltLine1);
  ASSERT_NE(halt, lines.end());
  ASSERT_NE(halt + 1, lines.end());
  EXPECT_EQ(halt[1], kHaltLine2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kHaltLine1), 1);
  EXPECT_TRUE(w.Enabled(Control::GoButton));
  EXPECT_FALSE(w.Enabled(Control::StopButton));
  EXPECT_FALSE(sim::DmaStarted(0));
  // After the run the writer's queue is empty.
  w.Window().ProcessMessages();
  EXPECT_EQ(w.Text(Control::DepthLabel), "");
  EXPECT_EQ(LogFiles().size(), 1u);
}

// Closing during a run stops it as Stop does: the file is complete.
TEST_P(WindowTest, ClosingDuringARunLeavesACompleteFile) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Recorded().RealCommands = true;
  w.Show();
  w.Select(Control::LogFormatRadios, format::lfRaw);
  w.Click(Control::DifferentialCheck);  // 8 channels become 4
  w.Click(Control::GoButton);
  ASSERT_EQ(w.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(w.Until([] { return sim::WordsDelivered() >= 2 * 7680; }));
  EXPECT_TRUE(w.Close());
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ(w.Commands().State(), control::RunState::Idle);
  w.Delete();
  EXPECT_FALSE(sim::DmaStarted(0));
  ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1D", format::lfRaw), 4);
}

// A close that arrives while Stop waits for its run (queued when the Stop
// begins, handled by the Stop's own message processing) lets that Stop
// finish and then closes the window: for the operator's Stop and for the
// Stop of the backlog halt, with a real backlog draining.
TEST_P(WindowTest, ACloseDuringAStopLetsItFinishThenCloses) {
  for (const bool halt : {false, true}) {
    SCOPED_TRACE(halt ? "the backlog halt's Stop" : "the operator's Stop");
    sim::Reset();
    testing_support::ScratchDirectory::RemoveFiles();
    // Unpaced, a Clear All run outruns the writer at once and halts itself.
    sim::SetPaced(!halt);
    const auto window = MakeWindow();
    WindowDriver& w = *window;
    w.Recorded().RealCommands = true;
    w.Show();
    w.Select(Control::LogFormatRadios, halt ? format::lfClearAll : format::lfRaw);
    // What the run log said as Stop was pressed; the window is gone after.
    std::vector<std::string> linesAtStop;
    w.Recorded().OnStop = [&w, &linesAtStop] {
      linesAtStop = w.RunLogLines();
      w.QueueClose();
    };
    w.Click(Control::GoButton);
    ASSERT_EQ(w.Commands().State(), control::RunState::Running);
    if (halt) {
      ASSERT_TRUE(w.Until([&] { return w.Recorded().StopClicks > 0; }));
    } else {
      ASSERT_TRUE(w.Until([] { return sim::WordsDelivered() >= 2 * 7680; }));
      w.Click(Control::StopButton);
    }
    EXPECT_EQ(w.Recorded().StopClicks, 1);
    ASSERT_TRUE(w.Until([&] { return !w.IsOpen(); }));
    EXPECT_EQ(w.Commands().State(), control::RunState::Idle);
    EXPECT_FALSE(sim::DmaStarted(0));
    if (halt) {
      EXPECT_TRUE(Contains(linesAtStop, kHaltLine1));
      EXPECT_EQ(WholeLines(OnlyLogFile("100000 Hz @ 1", format::lfClearAll)), 1 + sim::WordsDelivered());
    } else {
      ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1", format::lfRaw), 8);
    }
  }
}

// A close while Stop waits on a disk whose syncs hang: the label shows what
// is waited for, the close ends the wait once every buffer is written, and
// the window closes once the Stop is done, with the loss at risk told and
// every word the board delivered in the file.
TEST_P(WindowTest, ACloseWhileStopWaitsOnAStalledDiskEndsTheWaitAndCloses) {
  using namespace std::chrono_literals;
  testing_support::FaultEnv disk;
  const testing_support::HangRelease hang([&disk] { disk.ReleaseSyncs(); });
  std::vector<std::string> lines;
  std::string labelWhileWaiting;
  {
    const auto window =
        GetParam().MakeOn(disk, {.SyncInterval = 1ms, .UnsyncedBound = 1h, .WatchPeriod = 1ms, .EndWaitTold = 20ms});
    WindowDriver& w = *window;
    w.Recorded().RealCommands = true;
    w.Show();
    w.Select(Control::LogFormatRadios, format::lfRaw);
    w.Recorded().OnLogLine = [&](const std::string& line) {
      lines.push_back(line);
      if (line.starts_with("Ending the run waits for the disk: ")) w.QueueClose();
      // The wait's figures are on the label until the line after its end.
      if (line.starts_with("The wait for the disk ")) labelWhileWaiting = w.Text(Control::DepthLabel);
    };
    // From the first sync on: whenever Stop comes, some of the file waits.
    disk.HoldSyncs();
    w.Click(Control::GoButton);
    ASSERT_EQ(w.Commands().State(), control::RunState::Running);
    ASSERT_TRUE(w.Until([] { return sim::WordsDelivered() >= 2 * 7680; }));
    w.Click(Control::StopButton);
    ASSERT_TRUE(w.Until([&] { return !w.IsOpen(); }));
    EXPECT_EQ(w.Commands().State(), control::RunState::Idle);
    w.Delete();
  }
  EXPECT_TRUE(labelWhileWaiting.starts_with("Waiting for the disk: ")) << labelWhileWaiting;
  const auto ended = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("The wait for the disk was given up after ");
  });
  ASSERT_NE(ended, lines.end());
  EXPECT_TRUE(ended->ends_with(" MB may be lost if the power fails before the system writes it.")) << *ended;
  EXPECT_FALSE(sim::DmaStarted(0));
  ExpectCompleteRawFile(OnlyLogFile("100000 Hz @ 1", format::lfRaw), 8);
  disk.ReleaseSyncs();
  EXPECT_TRUE(testing_support::PollUntil([] { return logging::ReleaseEndedSyncs() == 0; }));
}

// At the highest rate the board can be set to the writer reports its queue
// hundreds of thousands of times a second. The operator's Escape, queued as
// input is, is still taken: the run stops (by it, or by the backlog halt
// should the disk have fallen behind first), and the window is left idle
// with a complete file.
TEST_P(WindowTest, EscapeStopsARunAtTheHighestRate) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Recorded().RealCommands = true;
  w.Show();
  w.Select(Control::LogFormatRadios, format::lfRaw);
  w.SetText(Control::HzEdit, "3e15");
  w.Click(Control::GoButton);
  ASSERT_EQ(w.Commands().State(), control::RunState::Running);
  ASSERT_TRUE(w.UntilAsTheSystemRuns([] { return sim::WordsDelivered() >= 64 * 7680; }));
  w.Focus(Control::ChEdit);
  w.QueueInput(Control::ChEdit, Key::Escape);
  ASSERT_TRUE(w.UntilAsTheSystemRuns(
      [&] { return !w.InputWaiting() && w.Commands().State() == control::RunState::Idle; }));
  EXPECT_FALSE(sim::DmaStarted(0));
  // The run's last notifications come in by the window's own loop.
  ASSERT_TRUE(w.UntilAsTheSystemRuns([&] { return Contains(w.RunLogLines(), "Worker thread exiting"); }));
  EXPECT_EQ(w.Text(Control::DepthLabel), "");
  EXPECT_TRUE(w.Enabled(Control::GoButton));
  ExpectCompleteRawFile(OnlyLogFile("3E15 Hz @ 1", format::lfRaw), 8);
}

// The settings' checks are the commands' (tests/control/RunCommandsTest.cpp).
TEST_P(WindowTest, RefusedSettingShowsTheErrorBoxAndSendsNothing) {
  const auto window = MakeWindow();
  WindowDriver& w = *window;
  w.Recorded().RealCommands = true;
  sim::ClearCallRecord();
  w.SetText(Control::ChEdit, "9");
  w.Click(Control::GoButton);
  EXPECT_EQ(w.Recorded().Errors, std::vector<std::string>{"Can't acquire 9 channels."});
  EXPECT_EQ(w.Commands().State(), control::RunState::Idle);
  EXPECT_TRUE(w.Enabled(Control::GoButton));
  EXPECT_TRUE(w.Enabled(Control::DeviceCombo));
  EXPECT_FALSE(w.Enabled(Control::StopButton));
  EXPECT_TRUE(sim::CallRecord().empty());
  EXPECT_EQ(w.Text(Control::LogMemo), "");
  EXPECT_TRUE(LogFiles().empty());
}

}  // namespace

// With the window of the face the test program is built for.
INSTANTIATE_TEST_SUITE_P(Window, WindowTest, ::testing::Values(TheFace()),
                         [](const ::testing::TestParamInfo<Face>& face) { return std::string(face.param.Name); });

}  // namespace window_tests
