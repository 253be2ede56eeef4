/*
 * Records window calls in plain fields that tests read back, and queues posted messages in the
 * mailbox.
 */
#include "FakeView.h"

#include <utility>

namespace testing_support {

// mailbox_ is declared before handle_, so it exists before posts can arrive.
FakeView::FakeView() : handle_(platform::RegisterWindow(*this)) {}

FakeView::~FakeView() { platform::UnregisterWindow(handle_); }

void FakeView::Deliver(const platform::Message& message) { mailbox_.Deliver(message); }

void FakeView::Halt(std::string_view cause, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) AppendLog(line);
  HaltCauses.emplace_back(cause);
  ++StopPresses;
  // Runs last, so a Halt nested in it raises StopPresses from 1 to 2.
  if (OnStop) OnStop();
}

void FakeView::ClearBoards() {
  Boards.clear();
  SelectedBoard = -1;
}

void FakeView::SetChannelText(const std::string& text) {
  Channels = text;
  ++ChannelTextSets;
}

}  // namespace testing_support
