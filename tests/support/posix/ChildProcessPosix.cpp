/*
 * Runs a program with fork and execve and collects both its output streams through pipes. The
 * constructor builds the arguments and environment before it forks. Afterwards WaitForOutput and
 * Wait both pull data through ReadSome, which appends to out_ and err_ and closes a descriptor
 * once its stream ends. Wait reaps the child and moves the collected text out, so it belongs last;
 * a child never waited for is killed by the destructor.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/posix/UniqueFd.h"

extern char** environ;

namespace testing_support {

namespace posix = platform::posix;
namespace {

// `environment` ahead of this program's own entries of other names.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& environment) {
  std::vector<std::string> merged = environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so an override of PATH leaves an entry such as PATHS=x alone. An
    // entry without '=' gives npos + 1, which is 0, and so an empty name that any override
    // matches.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : environment) replaced = replaced || mine.rfind(name, 0) == 0;
    if (!replaced) merged.push_back(entry);
  }
  return merged;
}

// The result points into `strings`, which must stay alive and unchanged until execve has read it.
// The closing null marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

class ChildProcess::Impl {
 public:
  Impl(const std::vector<std::string>& args, const std::vector<std::string>& environment,
       const std::vector<int>& ignoredSignals, const std::string& directory);
  ~Impl() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  int Pid() const noexcept { return pid_; }
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds guard);
  Outcome Wait(std::chrono::milliseconds guard);

 private:
  bool ReadSome(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  posix::UniqueFd outFd_;
  posix::UniqueFd errFd_;
  std::string out_;
  std::string err_;
};

ChildProcess::Impl::Impl(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                         const std::vector<int>& ignoredSignals, const std::string& directory) {
  std::vector<std::string> strings = args;
  std::vector<std::string> env = MergedEnvironment(environment);
  const std::vector<char*> argv = Pointers(strings);
  const std::vector<char*> envp = Pointers(env);

  int outPipe[2];
  int errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) std::abort();
  outFd_ = posix::UniqueFd(outPipe[0]);
  errFd_ = posix::UniqueFd(errPipe[0]);
  // These write ends close in this process when the constructor returns; were they kept open, the
  // reads would never see the end of a stream.
  const posix::UniqueFd outWrite(outPipe[1]);
  const posix::UniqueFd errWrite(errPipe[1]);
  const posix::UniqueFd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));

  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec. A test runner started in
    // the background has SIGINT ignored, say; the program gets what a
    // terminal gives it.
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
      bool ignore = false;
      for (const int i : ignoredSignals) ignore = ignore || i == s;
      struct sigaction action {};
      action.sa_handler = ignore ? SIG_IGN : SIG_DFL;
      ::sigaction(s, &action, nullptr);
    }
    // The signal mask survives exec, so a signal blocked in the runner would otherwise stay
    // blocked in the program.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The copies dup2 makes lack the close-on-exec flag, so only descriptors 0 to 2 of these
    // outlive exec. Exit code 126 means this setup failed, 127 that execve did.
    if (::dup2(devNull.Get(), 0) < 0 || ::dup2(outWrite.Get(), 1) < 0 || ::dup2(errWrite.Get(), 2) < 0 ||
        (!directory.empty() && ::chdir(directory.c_str()) != 0)) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ < 0) std::abort();
}

bool ChildProcess::Impl::WaitForOutput(const std::string& text, std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  // The whole text so far is searched each time, so a match split over two reads, or one that came
  // before this call, is found.
  while (out_.find(text) == std::string::npos) {
    if (!ReadSome(deadline)) return false;
  }
  return true;
}

ChildProcess::Outcome ChildProcess::Impl::Wait(std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  // Reading on until both streams end keeps the child from blocking on a full pipe. The same
  // deadline covers the wait for its exit below.
  while (ReadSome(deadline)) {
  }
  Outcome result;
  int status = 0;
  // Both streams can end before the program does.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      result.HangGuard = true;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    ::poll(nullptr, 0, 10);
  }
  // Once reaped, the number may go to another process; -1 keeps the destructor from killing that
  // one.
  pid_ = -1;
  result.Exited = WIFEXITED(status);
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  result.Out = std::move(out_);
  result.Err = std::move(err_);
  return result;
}

// Waits for either stream and appends what came; false once both have
// ended or the deadline has passed.
bool ChildProcess::Impl::ReadSome(std::chrono::steady_clock::time_point deadline) {
  // poll passes over negative descriptors, so a stream that has ended can keep its place in the
  // array.
  std::array<pollfd, 2> fds{pollfd{outFd_.Get(), POLLIN, 0}, pollfd{errFd_.Get(), POLLIN, 0}};
  if (fds[0].fd < 0 && fds[1].fd < 0) return false;
  // Rounds down to whole milliseconds: with 0.9 ms left the count is 0 and the wait is over.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
  // An interrupted poll counts as progress, so the caller comes back and the time left is worked
  // out afresh.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return false;
  std::array<std::pair<posix::UniqueFd*, std::string*>, 2> into{std::pair{&outFd_, &out_}, std::pair{&errFd_, &err_}};
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // Any event leads to a read, not just POLLIN: a bare hang-up then reads 0 bytes, which closes
    // the descriptor below.
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
    if (n > 0) into[i].second->append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) into[i].first->Reset();
  }
  return true;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                           const std::vector<int>& ignoredSignals, const std::string& directory)
    : impl_(std::make_unique<Impl>(args, environment, ignoredSignals, directory)) {}
ChildProcess::~ChildProcess() = default;
int ChildProcess::Pid() const noexcept { return impl_->Pid(); }
bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds guard) {
  return impl_->WaitForOutput(text, guard);
}
ChildProcess::Outcome ChildProcess::Wait(std::chrono::milliseconds guard) { return impl_->Wait(guard); }

}  // namespace testing_support
