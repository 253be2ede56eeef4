// Log files on file systems that cannot lock. This program replaces the C
// library's flock with its own, which forwards to the real one unless a
// test tells it to refuse; the platform code linked into this program calls
// it. A program of its own, so no other test meets the stand-in.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "logging/LogThread.h"
#include "logging/Notifications.h"
#include "platform/Buffer.h"
#include "platform/Env.h"
#include "platform/FileError.h"
#include "support/NotificationQueue.h"
#include "support/ScratchDirectory.h"

namespace {

// 0: forward to the C library; otherwise fail with this error number.
std::atomic<int> refuseWith{0};
std::atomic<int> calls{0};

}  // namespace

extern "C" int flock(int fd, int operation) noexcept {
  calls.fetch_add(1);
  if (const int err = refuseWith.load(); err != 0) {
    errno = err;
    return -1;
  }
  // The next definition after this program's: the C library's, or a
  // sanitizer runtime's, which forwards to it.
  using Flock = int (*)(int, int);
  static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, operation);
}

namespace logging {
namespace {

constexpr std::uint32_t kBufferBytes = 64;

using testing_support::Notification;
using testing_support::NotificationQueue;

// 16 words of 8-channel scans, counts from `seed`.
SampleBuffer MakeBuffer(std::uint32_t seed) {
  SampleBuffer buffer{platform::BufferPtr(platform::AllocBuffer(kBufferBytes)), kBufferBytes};
  auto* words = static_cast<std::uint32_t*>(buffer.Data.get());
  for (std::uint32_t i = 0; i < kBufferBytes / 4; ++i) words[i] = ((i % 8) << 20) | ((seed * 16 + i) & 0xFFFF);
  return buffer;
}

class LockRefusedTest : public ::testing::Test {
 protected:
  void SetUp() override { calls = 0; }
  void TearDown() override { refuseWith = 0; }

  testing_support::ScratchDirectory scratch_;
};

struct NoLockCase {
  const char* name;
  int err;
};

void PrintTo(const NoLockCase& c, std::ostream* out) { *out << c.name; }

class NoLockSupportTest : public LockRefusedTest, public ::testing::WithParamInterface<NoLockCase> {};

// The run is recorded as if locked, with nothing said about the lock.
TEST_P(NoLockSupportTest, TheRunIsRecordedWithoutTheLock) {
  refuseWith = GetParam().err;
  NotificationQueue window;
  std::string expected(format::HeaderLine(format::lfSingleSample));
  {
    TLogThread writer(TRunSettings{0, kBufferBytes, format::lfSingleSample, 0}, platform::DefaultEnv());
    writer.hDepthWnd = window.Handle();
    ASSERT_NO_THROW(writer.OpenFN("1 Hz @ 1"));
    ASSERT_GT(calls.load(), 0) << "the stand-in flock was not called";
    writer.Start();
    FormatState state;
    for (std::uint32_t i = 0; i < 3; ++i) {
      const SampleBuffer copy = MakeBuffer(i);
      const auto block = FormatBuffer(state, format::lfSingleSample, copy.View());
      expected.append(block.begin(), block.end());
      writer.PutItem(MakeBuffer(i));
    }
  }
  EXPECT_EQ(testing_support::ScratchDirectory::OnlyFileContents(), expected);
  std::vector<std::string> texts;
  for (const Notification& n : window.TakeAll()) {
    if (n.Msg == WM_LOGTEXT) texts.push_back(n.Text);
  }
  EXPECT_EQ(texts, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LockRefused, NoLockSupportTest,
                         ::testing::Values(NoLockCase{"ENOLCK", ENOLCK}, NoLockCase{"EOPNOTSUPP", EOPNOTSUPP},
                                           NoLockCase{"EINVAL", EINVAL}),
                         [](const auto& p) { return std::string(p.param.name); });

// A lock someone else holds is still a failure to create the file.
TEST_F(LockRefusedTest, ALockHeldElsewhereStillFails) {
  refuseWith = EWOULDBLOCK;
  try {
    const auto file = platform::DefaultEnv().CreateNew("held.bin");
    FAIL() << "expected a file error";
  } catch (const platform::FileError& e) {
    EXPECT_EQ(e.Code(), static_cast<std::uint32_t>(EWOULDBLOCK));
    EXPECT_NE(std::string(e.what()).find("held.bin"), std::string::npos) << e.what();
  }
}

// With nothing refused the stand-in forwards, and the file is locked.
TEST_F(LockRefusedTest, UnrefusedTheFileIsLocked) {
  const auto file = platform::DefaultEnv().CreateNew("locked.bin");
  ASSERT_TRUE(file);
  EXPECT_GT(calls.load(), 0);
  const int other = ::open("locked.bin", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  file->Close();
  EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
  ::close(other);
}

}  // namespace
}  // namespace logging
