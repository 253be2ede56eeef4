// logconvert's cases that only POSIX systems have: devices, FIFOs and
// sockets as outputs, symbolic links, and the signals that interrupt it.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/syscall.h>
#endif

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "LogconvertFixture.h"
#include "platform/posix/UniqueFd.h"
#include "support/ChildProcess.h"

namespace logconvert_testing {
namespace {

using Fd = platform::posix::UniqueFd;

// logconvert running in `dir` with `args`, standard input from /dev/null;
// for the cases that act on it while it runs.
class Child : public testing_support::ChildProcess {
 public:
  Child(const std::vector<std::string>& args, const fs::path& dir)
      : ChildProcess(Command(args), {}, {}, dir.string()) {}

  // Collects both streams to their end, then the exit status.
  ChildProcess::Outcome Wait() { return ChildProcess::Wait(kHangGuard); }

 private:
  static std::vector<std::string> Command(const std::vector<std::string>& args) {
    std::vector<std::string> command{LOGCONVERT_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }
};

// The type bits of what `path` names itself (a link is not followed); 0 if
// nothing is there.
mode_t TypeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

std::string LinkText(const std::string& path) {
  std::error_code error;
  return fs::read_symlink(path, error).string();
}

TEST_F(logconvert, WritesIntoAnExistingDeviceInPlace) {
  // A node of its own with /dev/null's numbers, so the real one is never at
  // stake whatever the program does.
  if (::mknod(PathOf("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  }
  if (Fd probe(::open(PathOf("null").c_str(), O_WRONLY | O_CLOEXEC)); probe.Get() < 0) {
    GTEST_SKIP() << "a device node made here cannot be opened (nodev?): " << std::strerror(errno);
  }
  ASSERT_EQ(::symlink("null", PathOf("null link").c_str()), 0);
  WriteFile("in Raw.bin", BoardData(3000, 8));
  const std::set<std::string> files{"in Raw.bin", "null", "null link"};

  // Like -o -, a device needs no --force; with it, it is still not replaced.
  const std::vector<std::string> cases[] = {
      {"-o", "null"}, {"-o", "null", "--force"}, {"-o", "null link"}, {"--force", "-o", "null link"}};
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const Outcome r = Run(Args({"-f", "all", "in Raw.bin"}, c));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    struct stat st {};
    ASSERT_EQ(::lstat(PathOf("null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "mode " << std::oct << st.st_mode;
    EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
    EXPECT_EQ(TypeOf(PathOf("null link")), S_IFLNK);
    EXPECT_EQ(LinkText(PathOf("null link")), "null");
    EXPECT_EQ(Entries(), files);
  }
}

#if defined(__linux__)
// What comes through the FIFO `fifo` (opened non-blocking for reading) while
// the child `pid` runs: read until the writer closes it, or until the child
// is gone without ever opening it.
std::string ReadFifoWhileRunning(const Fd& fifo, pid_t pid) {
  // glibc 2.36's <sys/pidfd.h> lacks C linkage for C++, hence the raw call.
  const Fd child(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (child.Get() < 0) {
    ADD_FAILURE() << "pidfd_open: " << std::strerror(errno);
    return {};
  }
  std::string got;
  // Reads what is there; true at the end of the data (no writer left).
  const auto drain = [&] {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fifo.Get(), chunk, sizeof chunk);
      if (n > 0) {
        got.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0) {
        return true;
      } else if (errno != EINTR) {
        return false;
      }
    }
  };
  for (;;) {
    std::array<pollfd, 2> fds{pollfd{fifo.Get(), POLLIN, 0}, pollfd{child.Get(), POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      return got;
    }
    // The writer closed the FIFO, or the child ended: everything it wrote is
    // in the pipe by now.
    const bool over = (fds[0].revents & POLLHUP) || (fds[1].revents & POLLIN);
    if (drain() || over) return got;
  }
}

TEST_F(logconvert, WritesIntoAnExistingFifoInPlace) {
  const auto data = BoardData(20000, 9);  // far more than a pipe holds at once
  WriteFile("in Raw.bin", data);
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("pipe", PathOf("pipe link").c_str()), 0);
  const std::set<std::string> files{"in Raw.bin", "pipe", "pipe link"};
  const std::string expected = LiveLog(format::lfSingleSample, data, kDefaultBufferSize);

  const std::vector<std::string> cases[] = {
      {"-o", "pipe"}, {"--force", "-o", "pipe"}, {"-o", "pipe link"}};
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    ASSERT_EQ(TypeOf(PathOf("pipe")), S_IFIFO);
    // Opened before the program starts, so its open for writing finds a reader.
    const Fd fifo(::open(PathOf("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(fifo.Get(), 0) << std::strerror(errno);
    Child child(Args({"-f", "single", "in Raw.bin"}, c), dir_);
    const std::string got = ReadFifoWhileRunning(fifo, child.Pid());
    const auto r = child.Wait();
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(SameBytes(got, expected));
    EXPECT_EQ(TypeOf(PathOf("pipe")), S_IFIFO);
    EXPECT_EQ(TypeOf(PathOf("pipe link")), S_IFLNK);
    EXPECT_EQ(Entries(), files);
  }
}

TEST_F(logconvert, NeverReplacesASocket) {
  WriteFile("in Raw.bin", BoardData(100, 11));
  const Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_GE(socket.Get(), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = PathOf("sock");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  const std::set<std::string> files{"in Raw.bin", "sock"};

  for (const char* force : {"", "--force"}) {
    SCOPED_TRACE(force);
    std::vector<std::string> args{"-f", "single", "-o", "sock", "in Raw.bin"};
    if (*force) args.emplace_back(force);
    const Outcome r = Run(args);
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    ExpectOneLineError(r);
    EXPECT_NE(r.Err.find("\"sock\""), std::string::npos) << r.Err;
    EXPECT_EQ(TypeOf(path), S_IFSOCK);
    EXPECT_EQ(Entries(), files);
  }
}
#endif

TEST_F(logconvert, FollowsASymbolicLinkToTheFileItNames) {
  const auto data = BoardData(500, 10);
  WriteFile("in Raw.bin", data);
  const std::string expected = LiveLog(format::lfClearAll, data, kDefaultBufferSize);
  fs::create_directory(dir_ / "real");
  WriteFile("real/a.txt", std::string("old a"));
  WriteFile("real/c.txt", std::string("old c"));
  WriteFile("real/d.txt", std::string("old d"));
  const struct {
    const char* name;    // the link named by -o
    std::string points;  // what it says
  } links[] = {
      {"a", "real/a.txt"},
      {"b", "real/b.txt"},       // dangling: the file is made on --force
      {"real/c link", "c.txt"},  // relative to the link's own folder
      {"c", "real/c link"},      // a chain of two
      {"d", PathOf("real/d.txt")},
  };
  for (const auto& l : links) ASSERT_EQ(::symlink(l.points.c_str(), PathOf(l.name).c_str()), 0);

  const struct {
    const char* name;
    const char* file;  // where the output must end up
    const char* old;   // what it holds before; nullptr: nothing there yet
  } cases[] = {
      {"a", "real/a.txt", "old a"},
      {"b", "real/b.txt", nullptr},
      {"c", "real/c.txt", "old c"},
      {"d", "real/d.txt", "old d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is taken, so without --force nothing changes.
    const Outcome refused = Run({"-f", "clear", "-o", c.name, "in Raw.bin"});
    EXPECT_EQ(refused.ExitCode, 1) << refused.Err;
    ExpectOneLineError(refused);
    EXPECT_EQ(TypeOf(PathOf(c.file)), c.old ? S_IFREG : 0);
    if (c.old) {
      EXPECT_EQ(ReadFile(c.file), c.old);
    }

    const Outcome forced = Run({"-f", "clear", "-o", c.name, "--force", "in Raw.bin"});
    EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
    EXPECT_EQ(forced.Err, "");
    EXPECT_EQ(TypeOf(PathOf(c.file)), S_IFREG);
    EXPECT_TRUE(SameBytes(ReadFile(c.file), expected));
    for (const auto& l : links) {
      EXPECT_EQ(TypeOf(PathOf(l.name)), S_IFLNK) << l.name;
      EXPECT_EQ(LinkText(PathOf(l.name)), l.points) << l.name;
    }
    EXPECT_EQ(HiddenIn(Entries()), std::set<std::string>{});
    EXPECT_EQ(HiddenIn(Entries("real")), std::set<std::string>{});
  }
  EXPECT_EQ(Entries("real"),
            (std::set<std::string>{"a.txt", "b.txt", "c link", "c.txt", "d.txt"}));
}

#if defined(__linux__)
// The input is a FIFO nobody finishes writing, so the conversion is still
// running when the temporary output appears; the signal must remove it.
TEST_F(logconvert, InterruptRemovesTheTemporaryOutput) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    ASSERT_EQ(::mkfifo(PathOf("live Raw.bin").c_str(), 0600), 0);
    // Read-write: the program's open does not wait for a writer, and its
    // reads wait for data that never comes.
    const Fd fifo(::open(PathOf("live Raw.bin").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_GE(fifo.Get(), 0);
    const auto data = BoardData(100, 6);
    ASSERT_EQ(::write(fifo.Get(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
    const Fd watch(::inotify_init1(IN_CLOEXEC));
    ASSERT_GE(::inotify_add_watch(watch.Get(), dir_.c_str(), IN_CREATE), 0);

    Child child({"-f", "single", "live Raw.bin"}, dir_);
    pollfd ready{watch.Get(), POLLIN, 0};
    // Only a guard against hanging if the program never gets that far.
    ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "no temporary file appeared";
    ASSERT_EQ(Entries().size(), 2u);

    ASSERT_EQ(::kill(child.Pid(), sig), 0);
    const auto r = child.Wait();
    EXPECT_EQ(r.Signal, sig) << r.Err;
    EXPECT_EQ(Entries(), std::set<std::string>{"live Raw.bin"});
    fs::remove(dir_ / "live Raw.bin");
  }
}

// A FIFO's size is known only at its end: one that ends inside a word is
// converted up to that word all the same.
TEST_F(logconvert, ConvertsAFifoInputThatEndsInsideAWord) {
  ASSERT_EQ(::mkfifo(PathOf("live Raw.bin").c_str(), 0600), 0);
  // Read-write: the program's open does not wait for a writer, and the
  // stream ends only when this end is closed.
  Fd fifo(::open(PathOf("live Raw.bin").c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_GE(fifo.Get(), 0);
  auto data = BoardData(1001, 15);  // one pipe's worth at most
  const std::string expected = LiveLog(format::lfAllChannels, data, kDefaultBufferSize);
  data.push_back(0x12);
  data.push_back(0x34);
  ASSERT_EQ(::write(fifo.Get(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
  const Fd watch(::inotify_init1(IN_CLOEXEC));
  ASSERT_GE(::inotify_add_watch(watch.Get(), dir_.c_str(), IN_CREATE), 0);

  Child child({"-f", "all", "live Raw.bin"}, dir_);
  // The temporary output appears once the program holds the FIFO open, so
  // closing this end now ends its input after the data. The timeout is
  // only a guard against hanging if the program never gets that far.
  pollfd ready{watch.Get(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "no temporary file appeared";
  fifo.Reset();
  const auto r = child.Wait();
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(r.Err, "logconvert: \"live Raw.bin\": the last 2 bytes, part of a word cut off at the end, were left out\n");
  EXPECT_TRUE(SameBytes(ReadFile("live All.csv"), expected));
  EXPECT_EQ(Entries(), (std::set<std::string>{"live Raw.bin", "live All.csv"}));
}
#endif
}  // namespace
}  // namespace logconvert_testing
