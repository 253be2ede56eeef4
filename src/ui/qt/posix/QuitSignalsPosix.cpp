// The system's requests to end the program, on POSIX: SIGTERM, SIGINT and
// SIGHUP. The handler only writes the signal's number into a pipe (the
// self-pipe), which the window's thread watches with a socket notifier.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "ui/qt/QuitSignals.h"

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end for the handler; -1 while no watch exists.
std::atomic<int> signalWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void OnQuitSignal(int signal) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // Non-blocking: with the pipe full a request is already pending.
  [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd.load(), &byte, 1);
  errno = savedErrno;
}

class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

struct TQuitSignals::Watch {
  Fd ReadEnd;
  Fd WriteEnd;
  std::unique_ptr<QSocketNotifier> Notifier;
  // The signals whose handling was replaced, with what it was.
  std::vector<std::pair<int, struct sigaction>> Replaced;

  Watch(Fd readEnd, Fd writeEnd) : ReadEnd(std::move(readEnd)), WriteEnd(std::move(writeEnd)) {}
  ~Watch() {
    // The handlers go before the pipe does.
    for (const auto& [signal, previous] : Replaced) ::sigaction(signal, &previous, nullptr);
    signalWriteEnd.store(-1);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
};

void TQuitSignals::WatchDeleter::operator()(Watch* watch) const noexcept { std::default_delete<Watch>()(watch); }

TQuitSignals::WatchPtr TQuitSignals::StartWatch(TQuitSignals& owner) {
  if (signalWriteEnd.load() >= 0) throw std::logic_error("the quit signals are already watched");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) Fail("Cannot watch for quit signals");
  WatchPtr watch(std::make_unique<Watch>(Fd(ends[0]), Fd(ends[1])).release());

  watch->Notifier = std::make_unique<QSocketNotifier>(watch->ReadEnd.Get(), QSocketNotifier::Read);
  QObject::connect(watch->Notifier.get(), &QSocketNotifier::activated, &owner, [&owner, fd = watch->ReadEnd.Get()] {
    unsigned char pending[64];
    while (::read(fd, pending, sizeof pending) > 0) {
    }
    owner.Request();
  });

  signalWriteEnd.store(watch->WriteEnd.Get());
  for (const int signal : kQuitSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0) Fail("Cannot watch for quit signals");
    // Started with the signal ignored (nohup, a background job): so be it.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, nullptr) != 0) Fail("Cannot watch for quit signals");
    watch->Replaced.emplace_back(signal, previous);
  }
  // Past a file-size limit a write then fails with EFBIG, which the writer
  // reports and which halts the run, instead of the signal ending the
  // program with the file's last block half written.
  ::signal(SIGXFSZ, SIG_IGN);
  return watch;
}
