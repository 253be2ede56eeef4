#pragma once

#include <memory>
#include <string>

#include "platform/Env.h"
#include "support/EnvThrough.h"

namespace bench {

// The system's environment with the writer's durability taken away: syncs
// and early writeback do nothing, so a run measured on it shows what the
// sync policy costs.
class UnsyncedEnv final : public testing_support::EnvThrough {
 public:
  std::unique_ptr<platform::WritableFile> CreateNew(const std::string& name) override {
    auto file = EnvThrough::CreateNew(name);
    if (!file) return nullptr;
    return std::make_unique<Unsynced>(std::move(file));
  }
  void SyncFolderOf(const std::string&) override {}

 private:
  class Unsynced final : public platform::WritableFile {
   public:
    explicit Unsynced(std::unique_ptr<platform::WritableFile> file) : file_(std::move(file)) {}
    const std::string& Path() const noexcept override { return file_->Path(); }
    void Append(std::span<const std::uint8_t> bytes) override { file_->Append(bytes); }
    void StartWriteback(std::uint64_t, std::uint64_t) noexcept override {}
    void Sync() override {}
    bool Deleted() const override { return file_->Deleted(); }
    std::uint64_t Size() const override { return file_->Size(); }
    void Close() override { file_->Close(); }

   private:
    std::unique_ptr<platform::WritableFile> file_;
  };
};

}  // namespace bench
