/*
 * Puts the platform's File and OutputFile behind the FileSystem interface and keeps the
 * process-wide choice of which FileSystem is in use. Each wrapper owns its file by value, so
 * destroying the wrapper closes the file, and errors pass through as thrown. The choice is looked
 * up on each FileSystemInUse() call, so changing it leaves files already made as they are.
 */
#include "platform/FileSystem.h"

#include <atomic>
#include <utility>

#include "platform/File.h"
#include "platform/OutputFile.h"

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
  bool Deleted() const override { return file_.Deleted(); }
  void Close() override { file_.Close(); }

 private:
  File file_;
};

class SystemReadable final : public ReadableFile {
 public:
  explicit SystemReadable(File file) : file_(std::move(file)) {}
  const std::string& Path() const noexcept override { return file_.Path(); }
  std::size_t Read(std::span<std::uint8_t> into) override { return file_.Read(into); }
  std::uint64_t Size() const override { return file_.Size(); }
  FileFacts Facts() const override { return file_.Facts(); }

 private:
  File file_;
};

class SystemOutput final : public OutputTarget {
 public:
  SystemOutput(const std::string& path, bool replace) : file_(path, replace) {}
  const std::string& Path() const noexcept override { return file_.Path(); }
  void Write(std::span<const std::uint8_t> bytes) override { file_.Write(bytes); }
  void Commit() override { file_.Commit(); }

 private:
  OutputFile file_;
};

class SystemFiles final : public FileSystem {
 public:
  std::unique_ptr<WritableFile> CreateNew(const std::string& name) override {
    File file = File::CreateNew(name);
    // An empty File means the name was taken, which callers see as null; other failures have
    // already left as a FileError.
    if (!file) return nullptr;
    return std::make_unique<SystemFile>(std::move(file));
  }
  // The qualifier is needed: an unqualified call would find this member again and recurse without
  // end.
  void SyncFolderOf(const std::string& path) override { platform::SyncFolderOf(path); }
  std::unique_ptr<ReadableFile> OpenRead(const std::string& name) override {
    return std::make_unique<SystemReadable>(File::OpenRead(name));
  }
  std::unique_ptr<OutputTarget> CreateOutput(const std::string& path, bool replace) override {
    return std::make_unique<SystemOutput>(path, replace);
  }
};

// Not owned; null stands for the system's files, so lookups work before anything has been chosen.
std::atomic<FileSystem*> g_inUse{nullptr};

}  // namespace

FileSystem& SystemFileSystem() {
  static SystemFiles files;
  return files;
}

FileSystem& FileSystemInUse() {
  // Acquire pairs with the exchange in UseFileSystem, so a thread that sees a new pointer also
  // sees the object behind it fully built.
  FileSystem* const chosen = g_inUse.load(std::memory_order_acquire);
  return chosen != nullptr ? *chosen : SystemFileSystem();
}

// Returns the previous choice, possibly null, so a caller can restore it by passing it back. The
// object passed in must outlive its use.
FileSystem* UseFileSystem(FileSystem* fileSystem) noexcept {
  return g_inUse.exchange(fileSystem, std::memory_order_acq_rel);
}

}  // namespace platform
