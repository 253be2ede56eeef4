#include "support/ChangingEnv.h"

#include <utility>

#include "support/ReadThrough.h"

namespace testing_support {

// A file of the system's being read, changed after its first read.
class ChangingEnv::ChangingReadable final : public ReadThrough {
 public:
  ChangingReadable(ChangingEnv& owner, std::unique_ptr<platform::ReadableFile> real)
      : ReadThrough(std::move(real)), owner_(owner) {}

  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t got = ReadThrough::Read(into);
    if (!owner_.changed_) {
      owner_.changed_ = true;
      owner_.change_();
    }
    return got;
  }

 private:
  ChangingEnv& owner_;
};

std::unique_ptr<platform::WritableFile> ChangingEnv::CreateNew(const std::string& name) {
  return platform::DefaultEnv().CreateNew(name);
}

std::string_view ChangingEnv::MemoryFileSystemOf(const std::string& path) {
  return platform::DefaultEnv().MemoryFileSystemOf(path);
}

void ChangingEnv::SyncFolderOf(const std::string& path) { platform::DefaultEnv().SyncFolderOf(path); }

std::unique_ptr<platform::RandomAccessFile> ChangingEnv::OpenRandomAccess(const std::string& name) {
  return platform::DefaultEnv().OpenRandomAccess(name);
}

std::unique_ptr<platform::ReadableFile> ChangingEnv::OpenRead(const std::string& name) {
  return std::make_unique<ChangingReadable>(*this, platform::DefaultEnv().OpenRead(name));
}

std::unique_ptr<platform::OutputFile> ChangingEnv::CreateOutput(const std::string& path, bool replace) {
  return platform::DefaultEnv().CreateOutput(path, replace);
}

}  // namespace testing_support
