#include "FakeView.h"

#include <utility>

namespace testing_support {

FakeView::FakeView() : handle_(platform::RegisterWindow(*this)) {}

FakeView::~FakeView() { platform::UnregisterWindow(handle_); }

void FakeView::Deliver(const platform::Message& message) {
  if (!ui::IsNotification(message.Msg)) return;
  Queued queued{message.Msg, message.LParam, ui::AdoptNotificationText(message)};
  platform::MutexLock lock(mutex_);
  queued_.push_back(std::move(queued));
}

std::optional<FakeView::Queued> FakeView::TakeOldest() {
  platform::MutexLock lock(mutex_);
  if (queued_.empty()) return std::nullopt;
  Queued oldest = std::move(queued_.front());
  queued_.pop_front();
  return oldest;
}

void FakeView::ProcessMessages() {
  // One at a time, so that a nested call (a Stop handling notifications
  // while it waits) takes the next ones in their order, as a window does.
  while (std::optional<Queued> next = TakeOldest()) {
    ui::HandleNotification(*this, next->Msg, next->LParam, std::move(next->Text));
  }
}

void FakeView::PressStop() {
  ++StopPresses;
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
