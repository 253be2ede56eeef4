#include "support/ChangingEnv.h"

#include <utility>

namespace testing_support {

// A file of the system's being read, changed after its first read.
class ChangingEnv::ChangingReadable final : public platform::ReadableFile {
 public:
  ChangingReadable(ChangingEnv& owner, std::unique_ptr<platform::ReadableFile> real)
      : owner_(owner), real_(std::move(real)) {}

  const std::string& Path() const noexcept override { return real_->Path(); }
  std::uint64_t Size() const override { return real_->Size(); }
  platform::FileFacts Facts() const override { return real_->Facts(); }
  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t got = real_->Read(into);
    if (!owner_.changed_) {
      owner_.changed_ = true;
      owner_.change_();
    }
    return got;
  }

 private:
  ChangingEnv& owner_;
  std::unique_ptr<platform::ReadableFile> real_;
};

std::unique_ptr<platform::WritableFile> ChangingEnv::CreateNew(const std::string& name) {
  return platform::DefaultEnv().CreateNew(name);
}

void ChangingEnv::SyncFolderOf(const std::string& path) { platform::DefaultEnv().SyncFolderOf(path); }

std::unique_ptr<platform::ReadableFile> ChangingEnv::OpenRead(const std::string& name) {
  return std::make_unique<ChangingReadable>(*this, platform::DefaultEnv().OpenRead(name));
}

std::unique_ptr<platform::OutputFile> ChangingEnv::CreateOutput(const std::string& path, bool replace) {
  return platform::DefaultEnv().CreateOutput(path, replace);
}

}  // namespace testing_support
