#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Env.h"

namespace testing_support {

// The system's environment, but a file opened to read is changed beneath
// its reader once, at a chosen point: right after the reader's first read
// has returned (its bytes already given), the test's `change` runs, so
// that it falls between the open and the end of reading, every time. The
// reader goes on reading the file as the change left it. For one reader at
// a time, on one thread.
class ChangingEnv final : public platform::Env {
 public:
  explicit ChangingEnv(std::function<void()> change) : change_(std::move(change)) {}
  ChangingEnv(const ChangingEnv&) = delete;
  ChangingEnv& operator=(const ChangingEnv&) = delete;

  // Whether the change has run.
  bool Changed() const { return changed_; }

  std::unique_ptr<platform::WritableFile> CreateNew(const std::string& name) override;
  std::string_view MemoryFileSystemOf(const std::string& path) override;
  void SyncFolderOf(const std::string& path) override;
  std::unique_ptr<platform::ReadableFile> OpenRead(const std::string& name) override;
  // The system's, unchanged: a reader of blocks is not among what these tests fail.
  std::unique_ptr<platform::RandomAccessFile> OpenRandomAccess(const std::string& name) override;
  std::unique_ptr<platform::OutputFile> CreateOutput(const std::string& path, bool replace) override;

 private:
  class ChangingReadable;

  std::function<void()> change_;
  bool changed_ = false;
};

}  // namespace testing_support
