#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Env.h"

namespace testing_support {

// The system's environment passed through, as ReadThrough passes a file's
// reads: a test's environment derives from it to step into only what it
// changes. Thread-safe, as the system's is.
class EnvThrough : public platform::Env {
 public:
  std::unique_ptr<platform::WritableFile> CreateNew(const std::string& name) override {
    return platform::DefaultEnv().CreateNew(name);
  }
  std::string_view MemoryFileSystemOf(const std::string& path) override {
    return platform::DefaultEnv().MemoryFileSystemOf(path);
  }
  void SyncFolderOf(const std::string& path) override { platform::DefaultEnv().SyncFolderOf(path); }
  std::unique_ptr<platform::ReadableFile> OpenRead(const std::string& name) override {
    return platform::DefaultEnv().OpenRead(name);
  }
  std::unique_ptr<platform::RandomAccessFile> OpenRandomAccess(const std::string& name) override {
    return platform::DefaultEnv().OpenRandomAccess(name);
  }
  std::unique_ptr<platform::OutputFile> CreateOutput(const std::string& path, bool replace) override {
    return platform::DefaultEnv().CreateOutput(path, replace);
  }
};

}  // namespace testing_support
