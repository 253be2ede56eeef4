#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Env.h"

namespace testing_support {

// The system's environment, but the files it opens to read at offsets tell
// the times the test gives them: they move only when the test says a write
// moved them (Touch), never by the system's clock, whose coarse ticks can
// leave a write in place that follows the open unseen, and a test of a
// writer whose time moves before its size needs the one without the other.
// Everything else, the reads, the size and whether a writer holds the file
// included, is the system's. Thread-safe.
class FileTimesEnv final : public platform::Env {
 public:
  FileTimesEnv() = default;
  FileTimesEnv(const FileTimesEnv&) = delete;
  FileTimesEnv& operator=(const FileTimesEnv&) = delete;

  // Every file's modification and change times move on, as a write's do.
  void Touch() { time_.fetch_add(1, std::memory_order_relaxed); }

  std::unique_ptr<platform::WritableFile> CreateNew(const std::string& name) override;
  void SyncFolderOf(const std::string& path) override;
  std::unique_ptr<platform::ReadableFile> OpenRead(const std::string& name) override;
  std::unique_ptr<platform::RandomAccessFile> OpenRandomAccess(const std::string& name) override;
  std::unique_ptr<platform::OutputFile> CreateOutput(const std::string& path, bool replace) override;

 private:
  class TimedFile;

  std::atomic<std::int64_t> time_{1};
};

}  // namespace testing_support
