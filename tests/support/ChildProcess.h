#pragma once

// A program run by a test as its users run it: in the test's current
// directory, with extra environment variables, standard input from
// /dev/null, standard output and error collected. POSIX only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_support {

// An owned file descriptor, closed on destruction.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    Reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

class ChildProcess {
 public:
  struct Outcome {
    bool Exited = false;  // false: killed by a signal
    bool HangGuard = false;  // still running when the guard passed, so killed
    int ExitCode = -1;
    int Signal = 0;
    std::string Out;
    std::string Err;
  };

  // Starts `args[0]` with `args`; `environment` entries ("NAME=value")
  // replace or add to the test's own. `ignored` signals start ignored, the
  // others with their default handling, whatever the test inherited. It
  // runs in `directory`, or in the test's current directory when empty.
  ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               const std::vector<int>& ignored = {}, const std::string& directory = {}) {
    std::vector<std::string> strings = args;
    std::vector<std::string> env = environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& mine : environment) replaced = replaced || mine.rfind(name, 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::string& s : strings) argv.push_back(s.data());
    for (std::string& s : env) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) std::abort();
    outFd_ = Fd(outPipe[0]);
    errFd_ = Fd(errPipe[0]);
    const Fd outWrite(outPipe[1]);
    const Fd errWrite(errPipe[1]);
    const Fd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));

    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls until exec. A test runner started in
      // the background has SIGINT ignored, say; the program gets what a
      // terminal gives it.
      for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        bool ignore = false;
        for (const int i : ignored) ignore = ignore || i == s;
        struct sigaction action {};
        action.sa_handler = ignore ? SIG_IGN : SIG_DFL;
        ::sigaction(s, &action, nullptr);
      }
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (::dup2(devNull.Get(), 0) < 0 || ::dup2(outWrite.Get(), 1) < 0 || ::dup2(errWrite.Get(), 2) < 0 ||
          (!directory.empty() && ::chdir(directory.c_str()) != 0)) {
        ::_exit(126);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (pid_ < 0) std::abort();
  }

  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Reads standard output until it holds `text`; false at its end or when
  // `guard` has passed (only a guard against a hang).
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (out_.find(text) == std::string::npos) {
      if (!ReadSome(deadline)) return false;
    }
    return true;
  }

  // Collects both streams to their end, then the exit status. A program
  // still running when `guard` has passed is killed (Exited false).
  Outcome Wait(std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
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
    pid_ = -1;
    result.Exited = WIFEXITED(status);
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
    result.Out = std::move(out_);
    result.Err = std::move(err_);
    return result;
  }

 private:
  // Waits for either stream and appends what came; false once both have
  // ended or the deadline has passed.
  bool ReadSome(std::chrono::steady_clock::time_point deadline) {
    std::array<pollfd, 2> fds{pollfd{outFd_.Get(), POLLIN, 0}, pollfd{errFd_.Get(), POLLIN, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return false;
    std::array<std::pair<Fd*, std::string*>, 2> into{std::pair{&outFd_, &out_}, std::pair{&errFd_, &err_}};
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) into[i].second->append(chunk, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) into[i].first->Reset();
    }
    return true;
  }

  pid_t pid_ = -1;
  Fd outFd_;
  Fd errFd_;
  std::string out_;
  std::string err_;
};

}  // namespace testing_support
