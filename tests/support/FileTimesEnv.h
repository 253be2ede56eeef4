#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Env.h"
#include "support/EnvThrough.h"

namespace testing_support {

// The system's environment, but the files it opens to read at offsets
// tell times that move only when the test says a write moved them
// (Touch): never by the system's clock, whose coarse ticks can leave a
// write just after the open unseen, and never with the size, so that a
// writer whose time moves before its size can be played. The rest (reads,
// the size, whether a writer holds the file) is the system's. Thread-safe.
class FileTimesEnv final : public EnvThrough {
 public:
  FileTimesEnv() = default;
  FileTimesEnv(const FileTimesEnv&) = delete;
  FileTimesEnv& operator=(const FileTimesEnv&) = delete;

  // Every file's modification and change times move on, as a write's do.
  void Touch() { time_.fetch_add(1, std::memory_order_relaxed); }

  std::unique_ptr<platform::RandomAccessFile> OpenRandomAccess(const std::string& name) override;

 private:
  class TimedFile;

  std::atomic<std::int64_t> time_{1};
};

}  // namespace testing_support
