#include "ui/common/NotificationMailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "logging/Notifications.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kHalt1 = "log:Logging too backed up, risk of memory overflow. Halting.";
const std::string kHalt2 = "log:May need to use a smaller log format(raw is smallest), or log to a faster drive.";
const std::string kWriteFailed = "log:Log file could not be written. Halting.";

// The window as the handlers drive it, every call written down in order.
// Pressing Stop disables it first, as Stop does.
class Recorder final : public ui::NotificationTarget {
 public:
  Lines Calls;
  bool Stop = true;
  std::function<void()> OnStop;

  void AppendLog(const std::string& line) override { Calls.push_back("log:" + line); }
  void ShowDepth(const std::string& text) override { Calls.push_back("label:" + text); }
  bool StopEnabled() override { return Stop; }
  void Halt(std::string_view, const std::vector<std::string>& lines) override {
    for (const std::string& line : lines) AppendLog(line);
    Calls.push_back("stop");
    Stop = false;
    if (OnStop) OnStop();
  }
};

// A mailbox registered as a window, posted to as the worker threads post;
// its wake-ups are counted, and refused while `Accept` is false.
class Mailbox {
 public:
  Mailbox() : handle_(platform::RegisterWindow(box_)) {}
  ~Mailbox() { platform::UnregisterWindow(handle_); }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  void Depth(std::size_t depth) { ASSERT_TRUE(logging::PostQueueDepth(handle_, depth)); }
  void Text(const std::string& text) { ASSERT_TRUE(logging::PostLogText(handle_, text)); }
  void WriteFailed() { ASSERT_TRUE(logging::PostWriteFailed(handle_)); }
  void DepthText(const std::string& text) { ASSERT_TRUE(logging::PostDepthText(handle_, text)); }
  platform::WindowHandle Handle() const { return handle_; }
  ui::NotificationMailbox& operator*() { return box_; }
  ui::NotificationMailbox* operator->() { return &box_; }

  std::atomic<int> WakeUps{0};
  std::atomic<bool> Accept{true};

 private:
  ui::NotificationMailbox box_{[this] {
    ++WakeUps;
    return Accept.load();
  }};
  platform::WindowHandle handle_;
};

// One step of a case: a post, or the window draining ('|').
struct Step {
  char kind;  // 'd' depth, 't' text, 'f' failed write, 'w' the disk wait's label, '|' drain
  std::intptr_t depth = 0;
  std::string text;
};
Step D(std::intptr_t depth) { return {'d', depth, {}}; }
Step T(std::string text) { return {'t', 0, std::move(text)}; }
const Step F{'f', 0, {}};
Step W(std::string text) { return {'w', 0, std::move(text)}; }
const Step Drain{'|', 0, {}};

TEST(NotificationMailbox, WhatTheWindowHandlesForASequenceOfPosts) {
  const struct {
    const char* name;
    bool stopEnabled;
    std::vector<Step> steps;
    Lines handled;
  } cases[] = {
      {"a run of depths shows the latest", false, {D(1), D(2), D(3)}, {"label:Backed Up 3"}},
      {"texts and failed writes keep their places",
       false,
       {D(1), T("a"), D(2), D(3), F, D(4), T(""), T("b")},
       {"label:Backed Up 1", "log:a", "label:Backed Up 3", "label:Backed Up 4", "log:", "log:b"}},
      {"a run back to 0 empties the label", false, {D(5), T("a"), D(7), D(0)}, {"label:Backed Up 5", "log:a", "label:"}},
      {"the label is not set again to what it shows",
       false,
       {D(0), T("a"), D(1), T("b"), D(2), D(1), Drain, D(1), T("c")},
       {"log:a", "label:Backed Up 1", "log:b", "log:c"}},
      {"a run that reached 256 halts once", true, {D(10), D(256), D(3)},
       {"label:Backed Up 3", kHalt1, kHalt2, "stop"}},
      {"a run that passed 256 halts once", true, {D(255), D(300), D(9000), D(2), D(1)},
       {"label:Backed Up 1", kHalt1, kHalt2, "stop"}},
      {"255 halts nothing", true, {D(255), D(254)}, {"label:Backed Up 254"}},
      {"runs either side of a text: the first halts, the second finds Stop begun",
       true,
       {D(300), T("a"), D(400)},
       {"label:Backed Up 300", kHalt1, kHalt2, "stop", "log:a", "label:Backed Up 400"}},
      {"no halt while Stop is disabled", false, {D(256), D(100000), D(2)}, {"label:Backed Up 2"}},
      {"a failed write halts a running run", true, {D(1), F, D(2)},
       {"label:Backed Up 1", kWriteFailed, "stop", "label:Backed Up 2"}},
      {"separate drains examine each run", true, {D(1), Drain, D(256), Drain, D(2)},
       {"label:Backed Up 1", "label:Backed Up 256", kHalt1, kHalt2, "stop", "label:Backed Up 2"}},
      {"the disk wait's figures hold the label until the wait ends, then the latest depth shows",
       false,
       {D(3), W("disk 1"), D(2), Drain, D(1), W("disk 2"), W("disk 2"), Drain, W("")},
       {"label:Backed Up 3", "label:disk 1", "label:disk 2", "label:Backed Up 1"}},
      {"a depth of 256 still halts while the wait's figures show", true, {W("disk"), D(256)},
       {"label:disk", kHalt1, kHalt2, "stop"}},
      {"a wait ending on the depth shown before sets it again", false, {D(4), W("disk"), W("")},
       {"label:Backed Up 4", "label:disk", "label:Backed Up 4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mailbox box;
    Recorder window;
    window.Stop = c.stopEnabled;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case 'd': box.Depth(static_cast<std::size_t>(s.depth)); break;
        case 't': box.Text(s.text); break;
        case 'f': box.WriteFailed(); break;
        case 'w': box.DepthText(s.text); break;
        default: box->Drain(window); break;
      }
    }
    box->Drain(window);
    EXPECT_EQ(window.Calls, c.handled);
    EXPECT_EQ(box->Waiting(), 0u);
  }
}

// A Stop nested in a handler drains the mailbox itself: it takes the
// entries behind the one that halted, in their order, and the outer drain
// finds them gone.
TEST(NotificationMailbox, AStopNestedInAHandlerTakesTheNextEntriesInOrder) {
  Mailbox box;
  Recorder window;
  window.OnStop = [&] {
    box.Depth(5);
    box->Drain(window);
  };
  box.Depth(256);
  box.Text("behind");
  box.Depth(300);
  EXPECT_EQ(box->Drain(window), 1u);
  EXPECT_EQ(window.Calls, (Lines{"label:Backed Up 256", kHalt1, kHalt2, "stop", "log:behind", "label:Backed Up 5"}));
}

// The window is woken once; while it drains by timer nothing wakes it, and
// a tick that finds nothing hands back to the wake-ups.
TEST(NotificationMailbox, AtMostOneWakeUpIsOutstanding) {
  Mailbox box;
  Recorder window;
  window.Stop = false;
  for (std::size_t i = 0; i < 1000; ++i) {
    box.Depth(i % 7);
    if (i % 100 == 0) box.Text("t");
  }
  EXPECT_EQ(box.WakeUps, 1);
  EXPECT_EQ(box->WokenUp(window), ui::kDrainFramePeriod);
  EXPECT_EQ(box->Waiting(), 0u);
  box.Depth(3);
  box.Text("u");
  EXPECT_EQ(box.WakeUps, 1);  // the timer takes these
  EXPECT_EQ(box->DrainTick(window), ui::kDrainFramePeriod);
  EXPECT_EQ(box->DrainTick(window), ui::kDrainIdlePeriod);  // found nothing
  box.Depth(4);
  EXPECT_EQ(box.WakeUps, 2);
  box.Depth(5);
  EXPECT_EQ(box.WakeUps, 2);
  // A drain of the window's own (ProcessMessages) leaves the wake-up on its
  // way; its arrival drains what came since.
  box->Drain(window);
  box.Text("v");
  EXPECT_EQ(box.WakeUps, 2);
  box->WokenUp(window);
  EXPECT_EQ(window.Calls.back(), "log:v");
  EXPECT_EQ(box->Waiting(), 0u);
}

// The system refuses the wake-up (the window's queue is full): nothing is
// lost, each later post tries again, and the 256 halt still comes, from the
// wake-up that is accepted at last or from the idle tick.
TEST(NotificationMailbox, ARefusedWakeUpLosesNothing) {
  for (const bool laterWakeUp : {true, false}) {
    SCOPED_TRACE(laterWakeUp ? "a later post's wake-up is accepted" : "the idle tick drains");
    Mailbox box;
    Recorder window;
    box.Accept = false;
    box.Depth(1);
    box.Text("a");
    box.Depth(300);
    box.Depth(2);
    EXPECT_EQ(box.WakeUps, 4);
    EXPECT_EQ(box->Waiting(), 3u);
    EXPECT_TRUE(window.Calls.empty());
    if (laterWakeUp) {
      box.Accept = true;
      box.Depth(6);
      box.Depth(7);
      EXPECT_EQ(box.WakeUps, 5);
      box->WokenUp(window);
    } else {
      EXPECT_EQ(box->DrainTick(window), ui::kDrainFramePeriod);
      EXPECT_EQ(box->DrainTick(window), ui::kDrainIdlePeriod);
    }
    const std::string last = laterWakeUp ? "label:Backed Up 7" : "label:Backed Up 2";
    EXPECT_EQ(window.Calls, (Lines{"label:Backed Up 1", "log:a", last, kHalt1, kHalt2, "stop"}));
    EXPECT_EQ(box->Waiting(), 0u);
  }
}

// Texts are owned from their arrival and freed on every path, also when a
// wake-up was refused; the sanitizer tree checks that none leaks.
TEST(NotificationMailbox, TextsAreFreedOnEveryPath) {
  Recorder window;
  platform::WindowHandle gone = platform::kNoWindow;
  {
    Mailbox box;  // destroyed undrained
    gone = box.Handle();
    box.Text("never shown");
    box.Accept = false;
    box.Text("wake-up refused, never shown");
    box.Depth(3);
  }
  EXPECT_FALSE(logging::PostLogText(gone, "too late"));  // freed by the poster
  {
    Mailbox box;
    box.Accept = false;
    box.Text("refused, then handled");
    box->Drain(window);
    box.Text("discarded");
    box.WriteFailed();
    box->Discard();
    EXPECT_EQ(box->Waiting(), 0u);
    box->Drain(window);
    // Not a notification: dropped, nothing taken.
    EXPECT_TRUE(platform::PostMessage(box.Handle(), 0x0400, 0, 256));
    EXPECT_EQ(box->Waiting(), 0u);
  }
  EXPECT_EQ(window.Calls, Lines{"log:refused, then handled"});
}

// A worker posting as the writer does while the window drains by wake-up
// and timer: every text arrives in order, the label ends on the last depth,
// and the backlog of 256 halts once.
TEST(NotificationMailbox, AWorkersFloodArrivesWhole) {
  Mailbox box;
  Recorder window;
  constexpr int kLines = 2000;
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    for (int i = 0; i < kLines; ++i) {
      logging::PostLogText(box.Handle(), std::to_string(i));
      for (std::size_t d = 0; d < 20; ++d) logging::PostQueueDepth(box.Handle(), i == kLines / 2 ? 256 + d : d);
    }
    logging::PostQueueDepth(box.Handle(), 0);
    posted = true;
  });
  int wakeUpsTaken = 0;
  while (!posted || box->Waiting() > 0) {
    // The window's wake-up message, as often as one was posted, and its timer.
    if (box.WakeUps > wakeUpsTaken) {
      ++wakeUpsTaken;
      box->WokenUp(window);
    }
    box->DrainTick(window);
    std::this_thread::yield();
  }
  worker.join();
  box->Drain(window);
  Lines texts;
  int stops = 0;
  std::string label;
  for (const std::string& call : window.Calls) {
    if (call == "stop") ++stops;
    else if (call.starts_with("label:")) label = call;
    else if (call != kHalt1 && call != kHalt2) texts.push_back(call.substr(4));
  }
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)], std::to_string(i));
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(label, "label:");
}

}  // namespace
