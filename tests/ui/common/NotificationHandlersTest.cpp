#include "ui/common/NotificationHandlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeView.h"
#include "logging/Notifications.h"

namespace {

using testing_support::FakeView;
using Lines = std::vector<std::string>;

const std::string kHaltLine1 = "Logging too backed up, risk of memory overflow. Halting.";
const std::string kHaltLine2 = "May need to use a smaller log format(raw is smallest), or log to a faster drive.";
const std::string kWriteFailedLine = "Log file could not be written. Halting.";

TEST(NotificationHandlers, LogTextAppendsLinesInPostingOrder) {
  const std::vector<Lines> cases = {{"first", "", "third"}, {"", "second"}, {""}};
  for (const Lines& texts : cases) {
    FakeView view;
    for (const std::string& t : texts) ASSERT_TRUE(logging::PostLogText(view.Handle(), t));
    view.ProcessMessages();
    EXPECT_EQ(view.Log, texts);
  }
}

TEST(NotificationHandlers, BacklogShownAndHaltedAt256WhileStopIsEnabled) {
  const struct {
    bool stopEnabled;
    std::intptr_t depth;
    const char* label;
    bool halts;
  } cases[] = {
      {true, 0, "", false},
      {true, 1, "Backed Up 1", false},
      {true, 255, "Backed Up 255", false},
      {true, 256, "Backed Up 256", true},
      {true, 100000, "Backed Up 100000", true},
      // Stop is disabled while no run goes and once a Stop has begun.
      {false, 256, "Backed Up 256", false},
      {false, 4000, "Backed Up 4000", false},
      {false, 0, "", false},
  };
  for (const auto& c : cases) {
    FakeView view;
    view.StopButtonEnabled = c.stopEnabled;
    ASSERT_TRUE(logging::PostQueueDepth(view.Handle(), 9));  // the label is not empty before
    ASSERT_TRUE(platform::PostMessage(view.Handle(), logging::WM_QUEUEDEPTH, 0, c.depth));
    view.ProcessMessages();
    EXPECT_EQ(view.DepthLabel, c.label) << c.depth;
    EXPECT_EQ(view.StopPresses, c.halts ? 1 : 0) << c.stopEnabled << ' ' << c.depth;
    EXPECT_EQ(view.Log, (c.halts ? Lines{kHaltLine1, kHaltLine2} : Lines{})) << c.stopEnabled << ' ' << c.depth;
  }
}

// Stop runs nested inside the depth handler and handles notifications
// itself; the backlog reported meanwhile starts no second Stop because Stop
// disables its button first.
TEST(NotificationHandlers, HaltRunsStopNestedAndStartsOnlyOne) {
  FakeView view;
  view.StopButtonEnabled = true;
  std::string labelSeenInsideStop;
  view.OnStop = [&] {
    if (view.StopPresses > 1) return;  // a second Stop, failed below
    view.StopButtonEnabled = false;
    logging::PostQueueDepth(view.Handle(), 300);
    logging::PostWriteFailed(view.Handle());
    logging::PostLogText(view.Handle(), "drained");
    view.ProcessMessages();
    labelSeenInsideStop = view.DepthLabel;
  };
  ASSERT_TRUE(logging::PostQueueDepth(view.Handle(), 256));
  ASSERT_TRUE(logging::PostQueueDepth(view.Handle(), 400));  // queued behind the halt, handled inside Stop
  view.ProcessMessages();
  EXPECT_EQ(view.StopPresses, 1);
  EXPECT_EQ(labelSeenInsideStop, "Backed Up 300");
  EXPECT_EQ(view.DepthLabel, "Backed Up 300");
  EXPECT_EQ(view.Log, (Lines{kHaltLine1, kHaltLine2, "drained"}));
}

TEST(NotificationHandlers, AFailedWriteHaltsOnlyARunningRun) {
  for (const bool running : {true, false}) {
    FakeView view;
    view.StopButtonEnabled = running;
    ASSERT_TRUE(logging::PostWriteFailed(view.Handle()));
    view.ProcessMessages();
    EXPECT_EQ(view.StopPresses, running ? 1 : 0) << running;
    EXPECT_EQ(view.Log, running ? Lines{kWriteFailedLine} : Lines{}) << running;
    EXPECT_EQ(view.DepthLabel, "");
  }
}

TEST(NotificationHandlers, AWindowTakesOnlyTheWorkersNotifications) {
  const struct {
    std::uint32_t msg;
    bool taken;
  } cases[] = {
      {logging::WM_LOGTEXT, true},      {logging::WM_QUEUEDEPTH, true}, {logging::WM_WRITEFAILED, true},
      {logging::WM_DEPTHTEXT, true},    {logging::WM_DEPTHTEXT - 1, false}, {logging::WM_LOGTEXT + 1, false},
      {0x0400, false},
      {0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::IsNotification(c.msg), c.taken) << c.msg;

  // Another message posted to the window is dropped, and one handled all
  // the same changes nothing.
  FakeView view;
  view.StopButtonEnabled = true;
  ASSERT_TRUE(platform::PostMessage(view.Handle(), 0x0400, 0, 256));
  view.ProcessMessages();
  ui::HandleNotification(view, 0x0400, nullptr);
  ui::HandleNotification(view, logging::WM_LOGTEXT, nullptr);  // a text that was not adopted
  EXPECT_EQ(view.Log, Lines{});
  EXPECT_EQ(view.DepthLabel, "");
  EXPECT_EQ(view.StopPresses, 0);
}

// A posted text belongs to the window from its arrival: freed when it is
// handled and also when the window goes first (the sanitizer tree checks).
TEST(NotificationHandlers, PostedTextsAreAdoptedOnArrival) {
  platform::WindowHandle handle = platform::kNoWindow;
  {
    FakeView view;
    handle = view.Handle();
    ASSERT_TRUE(logging::PostLogText(handle, "shown"));
    view.ProcessMessages();
    ASSERT_TRUE(logging::PostLogText(handle, "never shown"));
    EXPECT_EQ(view.Log, Lines{"shown"});
  }
  EXPECT_FALSE(logging::PostLogText(handle, "too late"));
  EXPECT_EQ(ui::AdoptNotificationText(platform::Message{logging::WM_QUEUEDEPTH, 0, 7}), nullptr);
}

}  // namespace
