/*
 * Passes offset reads, size, identity and writer state straight to the system's file, but answers
 * Times from a counter in the environment. OpenRandomAccess wraps each file it opens, and the
 * wrapper keeps a reference to the environment, which must therefore outlive it.
 */
#include "support/FileTimesEnv.h"

#include <utility>

namespace testing_support {

// A file of the system's read at offsets, telling the environment's times.
class FileTimesEnv::TimedFile final : public platform::RandomAccessFile {
 public:
  TimedFile(const FileTimesEnv& owner, std::unique_ptr<platform::RandomAccessFile> real)
      : owner_(owner), real_(std::move(real)) {}

  const std::string& Path() const noexcept override { return real_->Path(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept override {
    return real_->ReadAt(offset, into);
  }
  std::size_t ReadAtUncached(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept override {
    return real_->ReadAtUncached(offset, into);
  }
  std::uint64_t Size() const override { return real_->Size(); }
  const platform::FileIdentity& Identity() const noexcept override { return real_->Identity(); }
  platform::FileTimes Times() const override {
    // Loaded at each call, so one Touch shows in files that are already open. Relaxed order
    // suffices for the counter itself, but it orders no other data between threads.
    const std::int64_t time = owner_.time_.load(std::memory_order_relaxed);
    return {time, time};
  }
  bool HeldByWriter() const noexcept override { return real_->HeldByWriter(); }

 private:
  const FileTimesEnv& owner_;
  std::unique_ptr<platform::RandomAccessFile> real_;
};

std::unique_ptr<platform::RandomAccessFile> FileTimesEnv::OpenRandomAccess(const std::string& name) {
  return std::make_unique<TimedFile>(*this, EnvThrough::OpenRandomAccess(name));
}

}  // namespace testing_support
