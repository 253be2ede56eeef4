// The process's own dealings with the system, apart from files and I/O:
// its arguments, the requests to end it, its threads' priority, the memory
// of its buffers, the wall clock and the user's numeric conventions.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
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

namespace {

// 100 ns ticks from 1601-01-01, where a FILETIME counts from, to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

}  // namespace

WallClockReading ReadWallClock() {
  // Looked up, not linked: Windows 7 has only the clock read to its tick.
  using GetSystemTimeFunction = void(WINAPI*)(LPFILETIME);
  static const auto precise = reinterpret_cast<GetSystemTimeFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME now{};
  if (precise != nullptr) {
    precise(&now);
  } else {
    ::GetSystemTimeAsFileTime(&now);
  }
  // The offset of this instant by the zone's rules for its date, summer
  // time included: the same instant in both, to the millisecond a
  // SYSTEMTIME holds.
  std::int32_t offset = 0;
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FILETIME utcAgain{};
  FILETIME localAgain{};
  if (::FileTimeToSystemTime(&now, &utc) && ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) &&
      ::SystemTimeToFileTime(&utc, &utcAgain) && ::SystemTimeToFileTime(&local, &localAgain)) {
    offset = static_cast<std::int32_t>((Ticks(localAgain) - Ticks(utcAgain)) / 10'000'000);
  }
  // Floor division: a clock set before 1970 still counts on.
  const std::int64_t sinceEpoch = Ticks(now) - kUnixEpochTicks;
  const std::int64_t micro = sinceEpoch / 10 - (sinceEpoch % 10 < 0 ? 1 : 0);
  return WallClockReading{micro, offset};
}

char UserDecimalSeparator() {
  wchar_t separator[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  // A separator beyond one ASCII character cannot be typed into a one-byte rate text.
  if (length != 2 || separator[0] == L'\0' || separator[0] > 0x7F) return '.';
  return static_cast<char>(separator[0]);
}

}  // namespace platform
