// The console's control handler runs on a thread of its own; it only sets
// an event, which the owner's event loop waits for.
#include "platform/QuitRequests.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <system_error>

#include "platform/win32/UniqueHandle.h"

namespace platform {
namespace {

// The event the handler sets; null while no QuitRequests exists.
std::atomic<HANDLE> quitEvent{nullptr};

BOOL WINAPI OnConsoleControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      if (const HANDLE event = quitEvent.load(); event != nullptr) {
        ::SetEvent(event);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;  // logoff and shutdown: the system's handling
  }
}

[[noreturn]] void Fail() {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "Cannot watch for quit requests");
}

}  // namespace

class QuitRequests::Impl {
 public:
  Impl() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!event_) Fail();
    quitEvent.store(event_.Get());
    if (!::SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
      quitEvent.store(nullptr);
      Fail();
    }
  }
  ~Impl() {
    // The handler goes before the event does.
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    quitEvent.store(nullptr);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  HANDLE Event() const noexcept { return event_.Get(); }

 private:
  win32::UniqueHandle event_;
};

QuitRequests::QuitRequests() {
  if (quitEvent.load() != nullptr) throw std::logic_error("the quit requests are already watched");
  impl_ = std::make_unique<Impl>();
}
QuitRequests::~QuitRequests() = default;

std::intptr_t QuitRequests::Handle() const noexcept { return reinterpret_cast<std::intptr_t>(impl_->Event()); }

void QuitRequests::Clear() noexcept { ::ResetEvent(impl_->Event()); }

}  // namespace platform
