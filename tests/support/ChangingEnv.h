#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace testing_support {

// Another program writing over part of a file without changing its size
// (dd conv=notrunc): the bytes at Offset become Bytes, and the file's times
// move, as the system moves them: both, or only the change time where the
// writer set the modification time back afterwards (touch -d). Identity and
// size stay.
struct RewriteInPlace {
  std::uint64_t Offset = 0;
  std::vector<std::uint8_t> Bytes;
  bool ModifiedTimeSetBack = false;
};

// The system's environment, but a file opened to read is changed beneath
// its reader once, at a chosen point: right after one of the reader's
// reads has returned (its bytes already given; the first unless said
// otherwise), so that the change falls between the open and the end of
// reading, every time. The reader goes on reading the file as the change
// left it. For one reader at a time, on one thread.
class ChangingEnv final : public platform::Env {
 public:
  // The change the test's `change`, run on the real file after the first read.
  explicit ChangingEnv(std::function<void()> change) : change_(std::move(change)) {}
  // The change a rewrite in place, made right after the reader's
  // `afterRead`th read (from 1) and only as the reader sees the file: its
  // later reads give the new bytes, its facts the moved times. The file on
  // disk stays as it was, so the change is the same on every system,
  // whatever its sharing allows and however coarse its clock for file
  // times.
  ChangingEnv(RewriteInPlace rewrite, unsigned afterRead);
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
  std::optional<RewriteInPlace> rewrite_;
  unsigned changeAfterRead_ = 1;
  bool changed_ = false;
};

}  // namespace testing_support
