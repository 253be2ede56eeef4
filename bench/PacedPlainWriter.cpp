/*
 * Measures a backlog with two threads that share little more than a counter: the calling thread
 * raises it at fixed times, and the writer thread lowers it and writes one formatted buffer for
 * each count. The end has a required order: Close lets the writer drain the queue, join waits for
 * that, and only then is the file closed and the outcome read.
 */
#include "PacedPlainWriter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "BenchSupport.h"
#include "logging/FormatBuffer.h"
#include "platform/Thread.h"
#include "platform/Env.h"
#include "platform/FileError.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Buffers handed over and not yet taken; the buffer is always the same
// realistic one, so only the count travels.
class CountQueue {
 public:
  // Returns the depth after the put.
  std::size_t Put() {
    std::size_t depth = 0;
    {
      const std::lock_guard lock(mutex_);
      depth = ++count_;
    }
    ready_.notify_one();
    return depth;
  }
  // False once closed and empty.
  bool Take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return count_ > 0 || closed_; });
    // The count is tested before closed_, so buffers queued before Close are still handed out.
    if (count_ == 0) return false;
    --count_;
    return true;
  }
  void Close() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::size_t count_ = 0;
  bool closed_ = false;
};

}  // namespace

PacedRunResult RunPacedPlainWriter(std::uint8_t format, double wordsPerSecond, double seconds, std::size_t limit) {
  CountQueue queue;
  const auto file = platform::DefaultEnv().CreateNew("plain paced write");
  // Needs no lock: the caller reads it only after join.
  bool writeFailed = false;
  std::thread writer([&] {
    logging::FormatState state;
    while (queue.Take()) {
      // Counts are still taken after a failure, so the depth does not climb for want of a
      // consumer.
      if (writeFailed) continue;
      try {
        file->Append(logging::FormatBuffer(state, format, RealisticBuffer()));
      } catch (const platform::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        writeFailed = true;
      }
    }
  });

  PacedRunResult result;
  platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
  // 7680 words at 768000 words/s make a period of 10 ms.
  const auto period = std::chrono::duration<double>(static_cast<double>(kBufferWords) / wordsPerSecond);
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  for (std::uint64_t n = 1; result.MaxDepth < limit; ++n) {
    // Reckoned from the start, not from the last wake-up, so delays do not add up: buffer 3 is due
    // at 30 ms even if buffer 2 was late.
    const auto due = start + std::chrono::duration_cast<Clock::duration>(period * static_cast<double>(n));
    if (due > end) break;
    std::this_thread::sleep_until(due);
    result.MaxDepth = std::max(result.MaxDepth, queue.Put());
  }
  platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
  queue.Close();
  writer.join();
  file->Close();
  // A limit of 0 skips the loop and gives false.
  result.Held = result.MaxDepth < limit && !writeFailed;
  return result;
}

}  // namespace bench
