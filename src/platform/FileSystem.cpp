#include "platform/FileSystem.h"

#include <atomic>
#include <utility>

#include "platform/File.h"

namespace platform {
namespace {

// A platform::File behind the interface.
class SystemFile final : public WritableFile {
 public:
  explicit SystemFile(File file) : file_(std::move(file)) {}

  const std::string& Path() const noexcept override { return file_.Path(); }
  void Append(std::span<const std::uint8_t> bytes) override { file_.Write(bytes); }
  void StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept override {
    file_.StartWriteback(offset, length);
  }
  void Sync() override { file_.Sync(); }
  void Close() override { file_.Close(); }

 private:
  File file_;
};

class SystemFiles final : public FileSystem {
 public:
  std::unique_ptr<WritableFile> CreateNew(const std::string& name) override {
    File file = File::CreateNew(name);
    if (!file) return nullptr;
    return std::make_unique<SystemFile>(std::move(file));
  }
  void SyncFolderOf(const std::string& path) override { platform::SyncFolderOf(path); }
};

std::atomic<FileSystem*> g_inUse{nullptr};

}  // namespace

FileSystem& SystemFileSystem() {
  static SystemFiles files;
  return files;
}

FileSystem& FileSystemInUse() {
  FileSystem* const chosen = g_inUse.load(std::memory_order_acquire);
  return chosen != nullptr ? *chosen : SystemFileSystem();
}

FileSystem* UseFileSystem(FileSystem* fileSystem) noexcept {
  return g_inUse.exchange(fileSystem, std::memory_order_acq_rel);
}

}  // namespace platform
