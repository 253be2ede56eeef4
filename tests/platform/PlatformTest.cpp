#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/NotificationQueue.h"
#include "logging/Notifications.h"
#include "platform/Buffer.h"
#include "platform/Event.h"
#include "platform/Env.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "support/ScratchDirectory.h"
#include "support/TestPlatform.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// What a probe's Execute did, kept outside it so that it can be read after
// the thread object is gone.
struct ProbeOutcome {
  std::atomic<bool> SawTerminated{false};
  std::atomic<bool> Ended{false};  // the last thing Execute does
};

class ProbeThread final : public TThread {
 public:
  ~ProbeThread() override { TerminateAndWait(); }
  Event Started{Event::Mode::ManualReset};
  std::atomic<int> Passes{0};
  bool Throw = false;
  ProbeOutcome* Outcome = nullptr;

 protected:
  void Execute() override {
    Started.Set();
    if (Throw) throw std::runtime_error("boom");
    while (!Terminated()) Passes.fetch_add(1);  // must see Terminate from another thread
    SetReturnValue(-5);
    if (Outcome != nullptr) {
      Outcome->SawTerminated.store(Terminated());
      Outcome->Ended.store(true);
    }
  }
};

TEST(Thread, IsCreatedSuspendedAndEndsOnTerminate) {
  ProbeThread thread;
  EXPECT_FALSE(thread.Started.WaitFor(20ms));
  thread.Start();
  thread.Started.Wait();
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(thread.ReturnValue(), -5);
  EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(Thread, AnExceptionEscapingExecuteIsKeptNotFatal) {
  ProbeThread thread;
  thread.Throw = true;
  thread.Start();
  thread.WaitFor();
  ASSERT_NE(thread.FatalException(), nullptr);
  EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

TEST(Thread, DestroyingARunningThreadTerminatesAndWaits) {
  ProbeOutcome outcome;
  auto thread = std::make_unique<ProbeThread>();
  thread->Outcome = &outcome;
  thread->Start();
  thread->Started.Wait();
  EXPECT_FALSE(outcome.Ended.load());  // it runs until told to end
  thread.reset();
  // The destructor told it to end and returned only once Execute had.
  EXPECT_TRUE(outcome.SawTerminated.load());
  EXPECT_TRUE(outcome.Ended.load());

  // Destroying one that never ran returns (there is nothing to wait for),
  // and its Execute never runs.
  ProbeOutcome neverRan;
  {
    ProbeThread neverStarted;
    neverStarted.Outcome = &neverRan;
  }
  EXPECT_FALSE(neverRan.Ended.load());
}

TEST(Event, ManualStaysSetAutoLetsOneThrough) {
  Event manual(Event::Mode::ManualReset);
  EXPECT_FALSE(manual.WaitFor(0ms));
  manual.Set();
  EXPECT_TRUE(manual.WaitFor(0ms));
  EXPECT_TRUE(manual.WaitFor(0ms));
  manual.Reset();
  EXPECT_FALSE(manual.WaitFor(0ms));

  Event autoReset(Event::Mode::AutoReset);
  autoReset.Set();
  EXPECT_TRUE(autoReset.WaitFor(0ms));
  EXPECT_FALSE(autoReset.WaitFor(0ms));

  std::thread setter([&] { autoReset.Set(); });
  autoReset.Wait();
  setter.join();
  EXPECT_FALSE(autoReset.WaitFor(0ms));
}

TEST(Semaphore, CountsAndRefusesToPassItsMaximum) {
  Semaphore sem(0, 3);
  EXPECT_FALSE(sem.TryWait());
  EXPECT_TRUE(sem.Release(2));
  EXPECT_FALSE(sem.Release(2));  // 4 > 3: refused, count stays 2
  EXPECT_TRUE(sem.Release(1));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sem.TryWait());
  EXPECT_FALSE(sem.TryWait());

  std::thread releaser([&] { sem.Release(); });
  sem.Wait();
  releaser.join();
}

TEST(Window, PostsReachARegisteredWindowOnlyAndAFailedTextPostFreesTheText) {
  WindowHandle gone = 0;
  {
    testing_support::NotificationQueue window;
    gone = window.Handle();
    EXPECT_TRUE(logging::PostLogText(window.Handle(), "hello"));
    EXPECT_TRUE(logging::PostQueueDepth(window.Handle(), 7));
    const auto all = window.TakeAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Msg, logging::WM_LOGTEXT);
    EXPECT_EQ(all[0].Text, "hello");
    EXPECT_EQ(all[1].Msg, logging::WM_QUEUEDEPTH);
    EXPECT_EQ(all[1].Depth, 7);
    EXPECT_TRUE(logging::PostLogText(window.Handle(), "never taken"));  // adopted on arrival
  }
  // LeakSanitizer checks that these texts are freed by the poster.
  EXPECT_FALSE(logging::PostLogText(gone, "to nobody"));
  EXPECT_FALSE(logging::PostLogText(kNoWindow, "to no window"));
  EXPECT_FALSE(PostMessage(0, logging::WM_QUEUEDEPTH, 0, 1));
}

// A log file that loses its name while it is written can no longer be
// found: either the system refuses to delete it, or the file says so.
TEST(WritableFile, DeletingItOrItsFolderIsRefusedOrTold) {
  namespace fs = std::filesystem;
  const testing_support::ScratchDirectory scratch;
  struct Case {
    const char* What;
    void (*Remove)(std::error_code&);
  };
  const Case cases[] = {
      {"the file", [](std::error_code& ec) { fs::remove("folder/log.bin", ec); }},
      {"its folder", [](std::error_code& ec) { fs::remove_all("folder", ec); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fs::create_directory("folder");
    std::unique_ptr<WritableFile> file = DefaultEnv().CreateNew("folder/log.bin");
    ASSERT_NE(file, nullptr);
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    file->Append(bytes);
    EXPECT_FALSE(file->Deleted());
    std::error_code ec;
    c.Remove(ec);
    if (testing_support::kOpenLogFilesCanBeDeleted) {
      EXPECT_FALSE(ec) << ec.message();
      EXPECT_TRUE(file->Deleted());
    } else {
      EXPECT_TRUE(ec);
      EXPECT_TRUE(fs::exists("folder/log.bin"));
      EXPECT_FALSE(file->Deleted());
    }
    file->Close();
    fs::remove_all("folder");
  }
}

// A log file cut short by another program (`: > FILE`, a truncate) loses
// what it held: either the system refuses the cut, or the file's size says
// so and stays short as appends go on, with no hole where the lost part was.
TEST(WritableFile, CuttingItShortIsRefusedOrToldAndItStaysShort) {
  namespace fs = std::filesystem;
  const testing_support::ScratchDirectory scratch;
  std::unique_ptr<WritableFile> file = DefaultEnv().CreateNew("log.bin");
  ASSERT_NE(file, nullptr);
  const std::uint8_t before[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::uint8_t after[] = {9, 10, 11, 12};
  file->Append(before);
  EXPECT_EQ(file->Size(), 8u);
  std::error_code ec;
  fs::resize_file("log.bin", 2, ec);
  file->Append(after);
  if (testing_support::kOpenLogFilesCanBeCut) {
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(file->Size(), 6u);
    EXPECT_EQ(testing_support::ScratchDirectory::Contents("log.bin"), std::string("\1\2\11\12\13\14"));
  } else {
    EXPECT_TRUE(ec);
    EXPECT_EQ(file->Size(), 12u);
  }
  file->Close();
}

TEST(Buffer, IsZeroFilled) {
  BufferPtr buffer(AllocBuffer(4096));
  ASSERT_NE(buffer, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(buffer.get());
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(bytes[i], 0);
}

}  // namespace
}  // namespace platform
