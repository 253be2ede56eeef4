#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "ui/common/BoardList.h"
#include "ui/common/ChannelRule.h"
#include "ui/common/NotificationHandlers.h"
#include "ui/common/NotificationMailbox.h"

namespace testing_support {

// The logger window as the shared window logic (src/ui/common) sees it,
// with plain fields for controls: the notification target, the board list
// and the channel fields. It also takes posted notifications as both
// windows do: a registered handle whose Deliver puts them in a
// ui::NotificationMailbox, and ProcessMessages drains it, also nested
// inside a Stop; nothing else drains it here (NotificationMailboxTest has
// the wake-ups and the timer). Window thread only, but for Deliver.
class FakeView final : public platform::MessageSink,
                       public ui::NotificationTarget,
                       public ui::BoardListView,
                       public ui::ChannelFields {
 public:
  FakeView();
  // Refuses posts from here on; texts still waiting are freed with the
  // mailbox.
  ~FakeView();
  FakeView(const FakeView&) = delete;
  FakeView& operator=(const FakeView&) = delete;

  // The run log, one entry per line.
  std::vector<std::string> Log;
  // The backlog label's text.
  std::string DepthLabel;
  bool StopButtonEnabled = false;
  // Halt calls (their lines go to the run log first), whether or not the
  // button was enabled, and the causes they gave.
  int StopPresses = 0;
  std::vector<std::string> HaltCauses;
  // Stop's handler, run inside each Halt.
  std::function<void()> OnStop;

  // The board list's entries and the selected one's index (-1: none).
  std::vector<std::string> Boards;
  std::int32_t SelectedBoard = -1;

  bool DifferentialChecked = false;
  std::string Channels = "8";
  // SetChannelText calls.
  int ChannelTextSets = 0;

  platform::WindowHandle Handle() const noexcept { return handle_; }
  // Handles every notification queued so far and those queued meanwhile.
  void ProcessMessages() { mailbox_.Drain(*this); }

  // platform::MessageSink
  void Deliver(const platform::Message& message) override;

  // ui::NotificationTarget
  void AppendLog(const std::string& line) override { Log.push_back(line); }
  void ShowDepth(const std::string& text) override { DepthLabel = text; }
  bool StopEnabled() override { return StopButtonEnabled; }
  void Halt(std::string_view cause, const std::vector<std::string>& lines) override;

  // ui::BoardListView
  void ClearBoards() override;
  void AddBoard(const std::string& entry) override { Boards.push_back(entry); }
  void SelectBoard(std::int32_t index) override { SelectedBoard = index; }

  // ui::ChannelFields
  bool Differential() override { return DifferentialChecked; }
  std::string ChannelText() override { return Channels; }
  void SetChannelText(const std::string& text) override;

 private:
  // Its wake-ups are taken and need nothing done.
  ui::NotificationMailbox mailbox_{[] { return true; }};
  platform::WindowHandle handle_;
};

}  // namespace testing_support
