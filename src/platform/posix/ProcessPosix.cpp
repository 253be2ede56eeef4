// The process's own dealings with the system, apart from files and I/O:
// its arguments, the requests to end it, its threads' priority, the memory
// of its buffers, the wall clock and the user's numeric conventions.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/Buffer.h"
#include "platform/Process.h"
#include "platform/TextConversions.h"
#include "platform/Thread.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

// The system passes the bytes as they were given: UTF-8 on any system set
// up this century.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return {argv + 1, argv + argc};
}

// The handler only writes the signal's number into a pipe (the self-pipe),
// whose read end the owner's event loop watches.
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end for the handler; -1 while no QuitRequests exists.
std::atomic<int> signalWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void OnQuitSignal(int signal) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // Non-blocking: with the pipe full a request is already pending.
  [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd.load(), &byte, 1);
  errno = savedErrno;
}

[[noreturn]] void Fail() { throw std::system_error(errno, std::generic_category(), "Cannot watch for quit signals"); }

// The signals whose handling was replaced, with what it was: put back on
// destruction, and the handler's pipe taken from it, so that a constructor
// that fails half way leaves the process as it found it.
class ReplacedHandlers {
 public:
  ReplacedHandlers() = default;
  ~ReplacedHandlers() {
    for (const auto& [signal, previous] : replaced_) ::sigaction(signal, &previous, nullptr);
    signalWriteEnd.store(-1);
  }
  ReplacedHandlers(const ReplacedHandlers&) = delete;
  ReplacedHandlers& operator=(const ReplacedHandlers&) = delete;

  void Add(int signal, const struct sigaction& previous) { replaced_.emplace_back(signal, previous); }

 private:
  std::vector<std::pair<int, struct sigaction>> replaced_;
};

}  // namespace

class QuitRequests::Impl {
 public:
  Impl();

  int ReadEnd() const noexcept { return readEnd_.Get(); }

 private:
  posix::UniqueFd readEnd_;
  posix::UniqueFd writeEnd_;
  // Declared last: the handlers go before the pipe does.
  ReplacedHandlers replaced_;
};

QuitRequests::Impl::Impl() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) Fail();
  readEnd_ = posix::UniqueFd(ends[0]);
  writeEnd_ = posix::UniqueFd(ends[1]);

  signalWriteEnd.store(writeEnd_.Get());
  for (const int signal : kQuitSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0) Fail();
    // Started with the signal ignored (nohup, a background job): so be it.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, nullptr) != 0) Fail();
    replaced_.Add(signal, previous);
  }
}

QuitRequests::QuitRequests() {
  if (signalWriteEnd.load() >= 0) throw std::logic_error("the quit signals are already watched");
  impl_ = std::make_unique<Impl>();
}
QuitRequests::~QuitRequests() = default;

std::intptr_t QuitRequests::Handle() const noexcept { return impl_->ReadEnd(); }

void QuitRequests::Clear() noexcept {
  unsigned char pending[64];
  while (::read(impl_->ReadEnd(), pending, sizeof pending) > 0) {
  }
}

void SetCurrentThreadPriority(ThreadPriority priority) {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  if (priority == ThreadPriority::TimeCritical) {
    // The highest priority of ordinary scheduling the system allows. Not
    // real-time scheduling: measured on two cores, a real-time transfer
    // thread starved the log writer (a backlog of 250-300 buffers at 40M
    // words/s, where nice -20 kept it under 25).
    for (int nice = -20; nice < 0; ++nice) {
      if (::setpriority(PRIO_PROCESS, tid, nice) == 0) return;
    }
    return;
  }
  ::setpriority(PRIO_PROCESS, tid, 0);
}

void* AllocBuffer(std::size_t bytes) noexcept { return std::calloc(bytes == 0 ? 1 : bytes, 1); }

void FreeBuffer(void* buffer) noexcept { std::free(buffer); }

WallClockReading ReadWallClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The zone's offset for this second: localtime_r knows the summer time
  // of the instant it is given.
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // tv_nsec is never negative, so a reading before 1970 still counts on.
  return WallClockReading{std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000,
                          static_cast<std::int32_t>(local.tm_gmtoff)};
}

char UserDecimalSeparator() {
  // The user's numeric conventions without touching the process's locale,
  // which the rest of the program keeps as "C".
  const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
  // A multi-byte separator cannot be typed into a one-byte rate text.
  const char separator = radix != nullptr && radix[0] != '\0' && radix[1] == '\0' ? radix[0] : '.';
  ::freelocale(user);
  return separator;
}

}  // namespace platform
