/*
 * Passes the environment's calls to the system's and wraps only files opened to read. The wrapper
 * counts its own reads, while whether the change has happened is kept in the environment, so a
 * second reader opened later starts out with the changed view. The environment must outlive its
 * readers, which refer back to it.
 */
#include "support/ChangingEnv.h"

#include <algorithm>
#include <utility>

#include "support/ReadThrough.h"

namespace testing_support {

// A file of the system's being read, changed after a chosen read.
class ChangingEnv::ChangingReadable final : public ReadThrough {
 public:
  ChangingReadable(ChangingEnv& owner, std::unique_ptr<platform::ReadableFile> real)
      : ReadThrough(std::move(real)), owner_(owner) {}

  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t got = ReadThrough::Read(into);
    // Must come before read_ advances, since Overlay takes read_ as the file position of the first
    // byte in `into`.
    if (owner_.changed_ && owner_.rewrite_) Overlay(*owner_.rewrite_, into.first(got));
    read_ += got;
    // A read that gives no bytes counts too.
    if (!owner_.changed_ && ++reads_ == owner_.changeAfterRead_) {
      // Set before the callback, so that a read through this environment inside it can't start the
      // change again.
      owner_.changed_ = true;
      if (owner_.change_) owner_.change_();
    }
    return got;
  }

  platform::FileFacts Facts() const override {
    platform::FileFacts facts = ReadThrough::Facts();
    if (owner_.changed_ && owner_.rewrite_) {
      // Stepped from freshly read facts, so repeated calls don't add up.
      ++facts.Times.Changed;
      if (!owner_.rewrite_->ModifiedTimeSetBack) ++facts.Times.Modified;
    }
    return facts;
  }

 private:
  // The rewritten bytes in `got`, which the file gave from read_ on.
  void Overlay(const RewriteInPlace& rewrite, std::span<std::uint8_t> got) const {
    // With read_ 4, four bytes got and five new ones at Offset 6, positions 6 and 7 are replaced:
    // got[2] and got[3] take Bytes[0] and Bytes[1]. Without overlap `from` is not below `to`, and
    // nothing is written.
    const std::uint64_t from = std::max(read_, rewrite.Offset);
    const std::uint64_t to = std::min(read_ + got.size(), rewrite.Offset + rewrite.Bytes.size());
    for (std::uint64_t at = from; at < to; ++at) {
      got[static_cast<std::size_t>(at - read_)] = rewrite.Bytes[static_cast<std::size_t>(at - rewrite.Offset)];
    }
  }

  ChangingEnv& owner_;
  std::uint64_t read_ = 0;  // bytes given so far
  unsigned reads_ = 0;
};

ChangingEnv::ChangingEnv(RewriteInPlace rewrite, unsigned afterRead)
    : rewrite_(std::move(rewrite)), changeAfterRead_(afterRead) {}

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
