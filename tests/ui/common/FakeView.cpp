/*
 * Keeps the fake window registered from construction to destruction and records what the shared
 * logic does to it.
 */
#include "FakeView.h"

#include <utility>

namespace testing_support {

FakeView::FakeView() : handle_(platform::RegisterWindow(*this)) {}

FakeView::~FakeView() { platform::UnregisterWindow(handle_); }

void FakeView::Deliver(const platform::Message& message) { mailbox_.Deliver(message); }

void FakeView::PressStop() {
  ++StopPresses;
  // Calling an empty std::function would throw, so OnStop may stay unset.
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
