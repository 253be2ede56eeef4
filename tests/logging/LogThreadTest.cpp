/*
 * Runs a real TLogThread in a scratch directory, with a NotificationQueue as its window, and
 * compares the file it wrote and the depths it posted. A test makes a writer, queues buffers
 * before or after Start, and destroys the writer, which normally drains the queue; only then does
 * it read the results. Where the format produces text, the expected bytes come from FormatBuffer
 * run over the same input with a separate state.
 */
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

// Runs each test in a fresh, empty current directory, with a window.
class LogThreadTest : public ::testing::Test {
 protected:

  std::unique_ptr<TLogThread> MakeWriter(std::uint8_t format) {
    auto writer = std::make_unique<TLogThread>(TRunSettings{0, kBufferBytes, format, 0}, platform::DefaultEnv());
    writer->hDepthWnd = window_.Handle();
    writer->OpenFN("1 Hz @ 1");
    return writer;
  }

  // Empties the window's queue. Messages other than depths go to texts_, so a test must call this
  // before it looks at texts_.
  std::vector<std::intptr_t> Depths() {
    std::vector<std::intptr_t> depths;
    for (const Notification& n : window_.TakeAll()) {
      if (n.Msg == WM_QUEUEDEPTH) depths.push_back(n.Depth);
      else texts_.push_back(n.Text);
    }
    return depths;
  }

  static std::vector<fs::path> Files() { return testing_support::ScratchDirectory::Files(); }
  static std::string OnlyFileContents() { return testing_support::ScratchDirectory::OnlyFileContents(); }

  testing_support::ScratchDirectory scratch_;
  NotificationQueue window_;
  std::vector<std::string> texts_;
};

// The last two buffers are short, as the last of a stopped run is: each is
// written for the words it holds (All Channels flushing its row at its end).
TEST_F(LogThreadTest, DestroyRightAfterTheLastPutWritesEveryBufferInOrder) {
  constexpr std::uint32_t kBuffers = 202;
  for (const std::uint8_t format : {format::lfRaw, format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    // The file of the previous format has to go, so that the directory holds just the one under
    // test.
    for (const fs::path& file : Files()) fs::remove(file);
    auto writer = MakeWriter(format);
    writer->Start();
    FormatState state;
    std::string expected(format::HeaderLine(format));
    for (std::uint32_t i = 0; i < kBuffers; ++i) {
      // Buffer 200 holds three words and buffer 201 one; the rest are full.
      const std::uint32_t size = i == kBuffers - 2 ? 12u : i == kBuffers - 1 ? 4u : kBufferBytes;
      const std::vector<std::uint8_t> bytes = BufferBytes(i, size);
      const auto block = FormatBuffer(state, format, bytes);
      expected.append(block.begin(), block.end());
      writer->PutItem(MakeBuffer(i, size));
    }
    // Destroying the writer waits until the queued buffers are written; before this the file may
    // be incomplete.
    writer.reset();
    EXPECT_EQ(OnlyFileContents(), expected) << int{format};
    const auto depths = Depths();
    // One post for each put and one for each take: 404 in all.
    ASSERT_EQ(depths.size(), 2 * kBuffers);
    EXPECT_EQ(depths.back(), 0);
  }
  EXPECT_TRUE(texts_.empty());
}

TEST_F(LogThreadTest, DepthIsPostedAfterEveryPutAndEveryTake) {
  auto writer = MakeWriter(format::lfRaw);
  // Queued before Start, so no take can come between the puts and the order of depths is fixed.
  for (std::uint32_t i = 0; i < 3; ++i) writer->PutItem(MakeBuffer(i));
  writer->Start();
  writer.reset();
  EXPECT_EQ(Depths(), (std::vector<std::intptr_t>{1, 2, 3, 2, 1, 0}));
}

TEST_F(LogThreadTest, DestroyWithAnEmptyQueuePostsNothing) {
  auto writer = MakeWriter(format::lfClearAll);
  writer->Start();
  writer.reset();
  EXPECT_TRUE(Depths().empty());
  EXPECT_EQ(OnlyFileContents(), format::HeaderLine(format::lfClearAll));
}

TEST_F(LogThreadTest, FormatNoneTakesAndReleasesEveryBufferAndWritesNoFile) {
  auto writer = MakeWriter(format::lfNone);
  for (std::uint32_t i = 0; i < 2; ++i) writer->PutItem(MakeBuffer(i));
  writer->Start();
  writer.reset();
  EXPECT_EQ(Depths(), (std::vector<std::intptr_t>{1, 2, 1, 0}));
  EXPECT_TRUE(Files().empty());
}

TEST_F(LogThreadTest, BadFormatCodeEndsTheWriterAndLaterBuffersAreReleasedAtDestroy) {
  auto writer = MakeWriter(7);
  for (std::uint32_t i = 0; i < 3; ++i) writer->PutItem(MakeBuffer(i));
  writer->Start();
  // The writer takes one buffer, finds the bad code and ends, leaving two. Without this wait the
  // fourth put could come before that take, and the depths would differ.
  writer->WaitFor();
  writer->PutItem(MakeBuffer(3));  // still accepted, never taken
  writer.reset();                  // LeakSanitizer checks the release
  EXPECT_EQ(Depths(), (std::vector<std::intptr_t>{1, 2, 3, 2, 3}));
  EXPECT_EQ(texts_, std::vector<std::string>{"Invalid log format #7."});
  EXPECT_EQ(OnlyFileContents(), "");  // the file of a code above 4: no header, nothing written
}

TEST_F(LogThreadTest, ProducerOnAnotherThreadWhileTheWriterDrains) {
  auto writer = MakeWriter(format::lfRaw);
  writer->Start();
  constexpr std::uint32_t kBuffers = 3000;
  std::thread producer([&] {
    for (std::uint32_t i = 0; i < kBuffers; ++i) writer->PutItem(MakeBuffer(i));
  });
  // The producer uses the writer, so it must finish before the writer is destroyed.
  producer.join();
  writer.reset();
  std::string expected;
  for (std::uint32_t i = 0; i < kBuffers; ++i) {
    const auto bytes = BufferBytes(i);
    expected.append(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(OnlyFileContents(), expected);
  // How puts and takes interleave varies from run to run; only the final depth is certain.
  EXPECT_EQ(Depths().back(), 0);
}

}  // namespace
}  // namespace logging
