// A write failure on POSIX systems, made with a file-size limit in a child
// process.
#include <sys/resource.h>

#include "logging/LogThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "logging/FormatBuffer.h"
#include "support/NotificationQueue.h"
#include "logging/Notifications.h"
#include "platform/Buffer.h"
#include "support/ScratchDirectory.h"
#include "TestBuffers.h"

namespace logging {
namespace {

namespace fs = std::filesystem;
using testing_support::Notification;
using testing_support::NotificationQueue;
using namespace test_buffers;

// Runs in a child process, where a file size limit makes writes past
// kLimit bytes fail with EFBIG. Exits 0 only if every check holds.
[[noreturn]] void WriteBeyondAFileSizeLimit(std::uint8_t format) {
  constexpr rlim_t kLimit = 1000;
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{kLimit, kLimit};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
  NotificationQueue window;
  // What the file holds when every block up to the failing one is whole.
  FormatState state;
  std::string whole(format::HeaderLine(format));
  bool full = false;
  {
    TLogThread writer(TRunSettings{0, kBufferBytes, format, 0}, platform::DefaultEnv());
    writer.hDepthWnd = window.Handle();
    writer.OpenFN("limit");
    writer.Start();
    for (std::uint32_t i = 0; i < 40; ++i) {
      const auto bytes = BufferBytes(i);
      const auto block = FormatBuffer(state, format, bytes);
      if (whole.size() + block.size() > kLimit) full = true;
      if (!full) whole.append(block.begin(), block.end());
      writer.PutItem(MakeBuffer(i));
    }
  }
  std::vector<std::string> texts;
  std::intptr_t lastDepth = -1;
  int haltRequests = 0;
  for (const Notification& n : window.TakeAll()) {
    if (n.Msg == WM_LOGTEXT) texts.push_back(n.Text);
    else if (n.Msg == WM_QUEUEDEPTH) lastDepth = n.Depth;
    else if (n.Msg == WM_WRITEFAILED) ++haltRequests;
  }
  if (texts.size() != 1) std::_Exit(11);
  if (texts[0].rfind("Error 27 writing /", 0) != 0 || texts[0].find(" limit") == std::string::npos ||
      texts[0].find(": File too large.") == std::string::npos) {
    std::fprintf(stderr, "%s\n", texts[0].c_str());
    std::_Exit(12);
  }
  if (haltRequests != 1) std::_Exit(13);
  if (lastDepth != 0) std::_Exit(14);  // every buffer was still taken and released
  const auto files = testing_support::ScratchDirectory::Files();
  if (files.size() != 1) std::_Exit(15);
  const std::string contents = testing_support::ScratchDirectory::Contents(files[0]);
  if (contents != whole) {
    std::fprintf(stderr, "file holds %zu bytes, expected the %zu of the whole blocks\n", contents.size(), whole.size());
    std::_Exit(16);
  }
  std::exit(0);  // through exit(), so LeakSanitizer checks the child too
}

// The failing block is cut back out of the file, whatever the format; the
// window is asked once to halt the run.
// Each run in a fresh, empty current directory.
class LogThreadPosixTest : public ::testing::Test {
 protected:
  testing_support::ScratchDirectory scratch_;
};

TEST_F(LogThreadPosixTest, WriteFailureReportsOnceAsksForTheHaltAndKeepsOnlyWholeBlocks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const std::uint8_t format : {format::lfRaw, format::lfSingleSample, format::lfClearAll}) {
    EXPECT_EXIT(WriteBeyondAFileSizeLimit(format), ::testing::ExitedWithCode(0), "") << int{format};
  }
}

}  // namespace
}  // namespace logging
