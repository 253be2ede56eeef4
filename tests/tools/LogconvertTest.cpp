// logconvert as its users meet it: the built program run in a scratch
// directory, judged by exit status, standard output and error, and the
// files it leaves behind.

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

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "logging/LogFormat.h"
#include "support/ChildProcess.h"


namespace {

namespace fs = std::filesystem;
using logging::lfAllChannels;
using logging::lfClearAll;
using logging::lfSingleSample;

constexpr std::size_t kDefaultBufferSize = 30720;

using testing_support::Fd;
using Outcome = testing_support::ChildProcess::Outcome;

// Only a guard against a hang; logconvert ends long before.
constexpr auto kHangGuard = std::chrono::minutes(2);

// logconvert running in `dir` with `args`, standard input from /dev/null.
class Child : public testing_support::ChildProcess {
 public:
  Child(const std::vector<std::string>& args, const std::string& dir)
      : ChildProcess(Command(args), {}, {}, dir) {}

  // Collects both streams to their end, then the exit status.
  Outcome Wait() { return ChildProcess::Wait(kHangGuard); }

 private:
  static std::vector<std::string> Command(const std::vector<std::string>& args) {
    std::vector<std::string> command{LOGCONVERT_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }
};

// Words as the board sends them: channels 0-7 in turn with random gain and
// counts, broken by invalid words and channel slips now and then.
std::vector<std::uint8_t> BoardData(std::size_t words, std::uint32_t seed) {
  std::mt19937 engine(seed);
  const auto rng = [&] { return static_cast<std::uint32_t>(engine()); };
  std::vector<std::uint8_t> bytes;
  std::uint32_t channel = 0;
  for (std::size_t i = 0; i < words; ++i) {
    std::uint32_t word;
    const std::uint32_t roll = rng() % 20;
    if (roll == 0) {
      word = 0x80000000u | (rng() & 0x7FFFFFFFu);
    } else {
      if (roll == 1) channel += 1 + rng() % 6;  // a slip
      word = (rng() & 0x0F800000u) | ((channel & 7u) << 20) | (rng() & 0x000FFFFFu);
      ++channel;
    }
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return bytes;
}

// What the logger writes live for `data` arriving in buffers of `bufferSize`.
std::string LiveLog(std::uint8_t format, std::span<const std::uint8_t> data,
                    std::size_t bufferSize) {
  std::string log(logging::HeaderLine(format));
  logging::FormatState state;
  for (std::size_t at = 0; at < data.size(); at += bufferSize) {
    const auto block = logging::FormatBuffer(
        state, format, data.subspan(at, std::min(bufferSize, data.size() - at)));
    log.append(block.begin(), block.end());
  }
  return log;
}

class LogconvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "logconvert-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  void WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) const {
    std::ofstream(PathOf(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the directory (or a subdirectory), hidden ones included.
  std::set<std::string> Entries(const std::string& sub = "") const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / sub)) names.insert(e.path().filename());
    return names;
  }

  Outcome Run(const std::vector<std::string>& args) const { return Child(args, dir_).Wait(); }

  fs::path dir_;
};

// Equal bytes; otherwise where they part, without printing whole logs.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
      actual.begin());
  const auto around = [&](const std::string& s) {
    return ::testing::PrintToString(s.substr(at < 40 ? 0 : at - 40, 80));
  };
  return ::testing::AssertionFailure()
         << actual.size() << " bytes where " << expected.size() << " were expected, first "
         << "difference at byte " << at << "\n  got:      " << around(actual)
         << "\n  expected: " << around(expected);
}

// The suite is named after the program, so `ctest -R logconvert` selects it.
using logconvert = LogconvertTest;

void ExpectOneLineError(const Outcome& r) {
  EXPECT_EQ(r.Err.rfind("logconvert: ", 0), 0u) << r.Err;
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_TRUE(r.Err.ends_with('\n')) << r.Err;
}

std::vector<std::string> Args(std::initializer_list<std::string> head,
                              const std::vector<std::string>& tail) {
  std::vector<std::string> all(head);
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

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

// Hidden names: what a temporary output left behind would look like.
std::set<std::string> HiddenIn(const std::set<std::string>& names) {
  std::set<std::string> hidden;
  for (const auto& n : names) {
    if (n.starts_with('.')) hidden.insert(n);
  }
  return hidden;
}

TEST_F(logconvert, OutputEqualsTheLiveLogForTheSameBuffers) {
  // Two default buffers and a partial third; partial last buffers for the
  // other sizes too. 40 and 36 bytes split All Channels rows differently.
  const auto data = BoardData(2 * kDefaultBufferSize / 4 + 123, 7);
  WriteFile("run Raw.bin", data);
  const struct {
    std::vector<std::string> args;
    std::uint8_t format;
    std::size_t bufferSize;
  } cases[] = {
      {{"-f", "single"}, lfSingleSample, kDefaultBufferSize},
      {{"--format=Single-Sample", "-b4"}, lfSingleSample, 4},
      {{"-f2", "--buffer-size", "1020"}, lfSingleSample, 1020},
      {{"--format", "all"}, lfAllChannels, kDefaultBufferSize},
      {{"-f", "ALL-CHANNELS", "-b", "40"}, lfAllChannels, 40},
      {{"-f", "3", "--buffer-size=36"}, lfAllChannels, 36},
      {{"-f", "clear"}, lfClearAll, kDefaultBufferSize},
      {{"-f", "Clear-All", "-b", "40"}, lfClearAll, 40},
      {{"-f4", "-b", "36"}, lfClearAll, 36},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string output = "out" + std::to_string(++n);
    SCOPED_TRACE(output);
    const Outcome r = Run(Args({"-o", output, "run Raw.bin"}, c.args));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    const std::string expected = LiveLog(c.format, data, c.bufferSize);
    EXPECT_TRUE(SameBytes(ReadFile(output), expected));
    if (c.format == lfAllChannels && c.bufferSize != kDefaultBufferSize) {
      EXPECT_NE(expected, LiveLog(c.format, data, kDefaultBufferSize)) << "data too tame";
    }
  }
}

TEST_F(logconvert, DerivesTheOutputNameFromTheInput) {
  fs::create_directory(dir_ / "sub dir");
  const auto data = BoardData(100, 1);
  const struct {
    const char* input;
    const char* format;
    std::uint8_t code;
    const char* output;
  } cases[] = {
      {"20240101_120000 A Raw.bin", "single", lfSingleSample, "20240101_120000 A Single.csv"},
      {"sub dir/x Raw.bin", "all", lfAllChannels, "sub dir/x All.csv"},
      {"data.bin", "clear", lfClearAll, "data.bin Clear All.txt"},
      {"Raw.bin", "all", lfAllChannels, "Raw.bin All.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    WriteFile(c.input, data);
    const Outcome r = Run({"-f", c.format, c.input});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(SameBytes(ReadFile(c.output), LiveLog(c.code, data, kDefaultBufferSize)));
    const fs::path in(c.input);
    const fs::path out(c.output);
    EXPECT_EQ(Entries(in.parent_path()).count(in.filename()), 1u);
    EXPECT_EQ(Entries(out.parent_path()).count(out.filename()), 1u);
  }
  EXPECT_EQ(Entries().size(), 7u);  // 3 inputs + 3 outputs + "sub dir"
  EXPECT_EQ(Entries("sub dir").size(), 2u);
}

TEST_F(logconvert, DashOutputWritesStandardOutputOnly) {
  const auto data = BoardData(5000, 3);
  WriteFile("in Raw.bin", data);
  const Outcome r = Run({"-f", "clear", "-b", "400", "-o", "-", "in Raw.bin"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(SameBytes(r.Out, LiveLog(lfClearAll, data, 400)));
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(Entries(), std::set<std::string>{"in Raw.bin"});
}

TEST_F(logconvert, ReplacesAnExistingOutputOnlyWithForce) {
  const auto data = BoardData(300, 4);
  WriteFile("in Raw.bin", data);
  WriteFile("in Single.csv", std::string("keep me"));
  const std::set<std::string> files{"in Raw.bin", "in Single.csv"};

  const Outcome refused = Run({"-f", "single", "in Raw.bin"});
  EXPECT_EQ(refused.ExitCode, 1);
  ExpectOneLineError(refused);
  EXPECT_NE(refused.Err.find("in Single.csv"), std::string::npos) << refused.Err;
  EXPECT_EQ(ReadFile("in Single.csv"), "keep me");
  EXPECT_EQ(Entries(), files);

  const Outcome forced = Run({"-f", "single", "--force", "in Raw.bin"});
  ASSERT_EQ(forced.ExitCode, 0) << forced.Err;
  EXPECT_TRUE(SameBytes(ReadFile("in Single.csv"),
                        LiveLog(lfSingleSample, data, kDefaultBufferSize)));
  EXPECT_EQ(Entries(), files);
}

TEST_F(logconvert, BadArgumentsAndInputsFailCleanly) {
  const auto data = BoardData(40, 5);
  WriteFile("in Raw.bin", data);
  WriteFile("odd.bin", std::string(10, 'x'));
  fs::create_directory(dir_ / "adir");
  const std::set<std::string> before = Entries();

  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"-f", "single", "missing Raw.bin"}, 1, "\"missing Raw.bin\": No such file or directory"},
      {{"-f", "single", "adir"}, 1, "\"adir\": Is a directory"},
      {{"-f", "single", "odd.bin"}, 1, "not a multiple of 4"},
      {{"-f", "single", "-o", "in Raw.bin", "--force", "in Raw.bin"}, 1, "is the input"},
      {{"-f", "single", "-o", "adir", "--force", "in Raw.bin"}, 1, "is a directory"},
      {{"-f", "single", "-o", "nowhere/out.csv", "in Raw.bin"}, 1, "nowhere/out.csv"},
      {{"-f", "single", "-b", "0", "in Raw.bin"}, 2, "buffer size \"0\""},
      {{"-f", "single", "-b", "6", "in Raw.bin"}, 2, "buffer size \"6\""},
      {{"-f", "single", "-b", "-4", "in Raw.bin"}, 2, "buffer size \"-4\""},
      {{"-f", "single", "-b", "abc", "in Raw.bin"}, 2, "buffer size \"abc\""},
      {{"-f", "single", "--buffer-size=", "in Raw.bin"}, 2, "buffer size \"\""},
      {{"-f", "single", "-b", "99999999999999999999999", "in Raw.bin"}, 2, "too large"},
      {{"-f", "raw", "in Raw.bin"}, 2, "unknown format \"raw\""},
      {{"-f", "none", "in Raw.bin"}, 2, "unknown format \"none\""},
      {{"-f", "5", "in Raw.bin"}, 2, "unknown format \"5\""},
      {{"-f", "1", "in Raw.bin"}, 2, "unknown format \"1\""},
      {{"-f", "foo", "in Raw.bin"}, 2, "unknown format \"foo\""},
      {{"in Raw.bin"}, 2, "missing --format"},
      {{}, 2, "missing input file"},
      {{"-f", "single"}, 2, "missing input file"},
      {{"-f", "single", "in Raw.bin", "odd.bin"}, 2, "too many arguments"},
      {{"-f", "single", "-x", "in Raw.bin"}, 2, "unknown option -x"},
      {{"-f", "single", "--forse", "in Raw.bin"}, 2, "unknown option --forse"},
      {{"in Raw.bin", "-f"}, 2, "-f needs a value"},
      {{"-f", "single", "-"}, 2, "standard input"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.ExitCode, c.exitCode) << r.Err;
    ExpectOneLineError(r);
    EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(Entries(), before);
  }
  EXPECT_EQ(ReadFile("in Raw.bin"), std::string(data.begin(), data.end()));
}

TEST_F(logconvert, HelpAndVersionGoToStandardOutput) {
  const struct {
    const char* arg;
    std::string startsWith;
  } cases[] = {
      {"--help", "Usage: logconvert "},
      {"-h", "Usage: logconvert "},
      {"--version", "logconvert " LOGCONVERT_VERSION "\n"},
      {"-V", "logconvert " LOGCONVERT_VERSION "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const Outcome r = Run({c.arg});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out.rfind(c.startsWith, 0), 0u) << r.Out;
    EXPECT_EQ(r.Err, "");
  }
  EXPECT_TRUE(Entries().empty());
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
  const std::string expected = LiveLog(lfSingleSample, data, kDefaultBufferSize);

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
    const Outcome r = child.Wait();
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
  const std::string expected = LiveLog(lfClearAll, data, kDefaultBufferSize);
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
    const Outcome r = child.Wait();
    EXPECT_EQ(r.Signal, sig) << r.Err;
    EXPECT_EQ(Entries(), std::set<std::string>{"live Raw.bin"});
    fs::remove(dir_ / "live Raw.bin");
  }
}
#endif

}  // namespace
