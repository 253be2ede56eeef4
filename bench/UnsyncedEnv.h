#pragma once

#include <memory>
#include <string>

#include "platform/Env.h"

namespace bench {

// The system's environment with the writer's durability taken away: syncs
// and early writeback do nothing, so a run measured on it shows what the
// sync policy costs.
class UnsyncedEnv final : public platform::Env {
 public:
  std::unique_ptr<platform::WritableFile> CreateNew(const std::string& name) override {
    auto file = platform::DefaultEnv().CreateNew(name);
    if (!file) return nullptr;
    return std::make_unique<Unsynced>(std::move(file));
  }
  std::string_view MemoryFileSystemOf(const std::string& path) override {
    return platform::DefaultEnv().MemoryFileSystemOf(path);
  }
  void SyncFolderOf(const std::string&) override {}
  std::unique_ptr<platform::ReadableFile> OpenRead(const std::string& name) override {
    return platform::DefaultEnv().OpenRead(name);
  }
  std::unique_ptr<platform::RandomAccessFile> OpenRandomAccess(const std::string& name) override {
    return platform::DefaultEnv().OpenRandomAccess(name);
  }
  std::unique_ptr<platform::OutputFile> CreateOutput(const std::string& path, bool replace) override {
    return platform::DefaultEnv().CreateOutput(path, replace);
  }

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
