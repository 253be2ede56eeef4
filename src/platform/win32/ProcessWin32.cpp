// The process's own dealings with the system, apart from files and I/O:
// its arguments, the requests to end it, its threads' priority, the memory
// of its buffers, the local time and the user's numeric conventions.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <stdexcept>
#include <system_error>

#include "platform/Buffer.h"
#include "platform/Process.h"
#include "platform/TextConversions.h"
#include "platform/Thread.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace platform {

// main()'s `argv` is in the ANSI code page, where a file name may not fit;
// the command line itself is UTF-16, read back as the C runtime reads it.
std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  // What CommandLineToArgvW allocates, freed with LocalFree.
  const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> wide(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                                &::LocalFree);
  std::vector<std::string> utf8;
  for (int i = 1; wide && i < count; ++i) utf8.push_back(win32::Narrow(wide.get()[i]));
  return utf8;
}

// The console's control handler runs on a thread of its own; it only sets
// an event, which the owner's event loop waits for.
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

void SetCurrentThreadPriority(ThreadPriority priority) {
  ::SetThreadPriority(::GetCurrentThread(), priority == ThreadPriority::TimeCritical ? THREAD_PRIORITY_TIME_CRITICAL
                                                                                      : THREAD_PRIORITY_NORMAL);
}

// The local heap, zero-filled, as the board's buffers have always come.
void* AllocBuffer(std::size_t bytes) noexcept { return ::LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes == 0 ? 1 : bytes); }

void FreeBuffer(void* buffer) noexcept {
  if (buffer != nullptr) ::LocalFree(buffer);
}

LocalTime Now() {
  SYSTEMTIME time{};
  ::GetLocalTime(&time);
  return LocalTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

char UserDecimalSeparator() {
  wchar_t separator[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  // A separator beyond one ASCII character cannot be typed into a one-byte rate text.
  if (length != 2 || separator[0] == L'\0' || separator[0] > 0x7F) return '.';
  return static_cast<char>(separator[0]);
}

}  // namespace platform
