/*
 * Wraps the system's files so that appends, syncs, sequential reads and output writes consult the
 * shared fault settings first. CreateNew adds a record to files_ and hands out a file that knows
 * its index; that file's Append and Sync come back to the environment, where mutex_ guards
 * records, settings and powerCut_ alike. Syncs are only noted in the records, not passed to the
 * system, and ApplyCut later trims or removes the real files by those notes. Waiters sleep on
 * changed_, which progress and a power cut signal.
 */
#include "support/FaultEnv.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/Env.h"
#include "platform/FileError.h"
#include "support/ReadThrough.h"

namespace testing_support {

// A file of the system's, whose appends and syncs the environment sees first.
class FaultEnv::FaultFile final : public platform::WritableFile {
 public:
  FaultFile(FaultEnv& owner, std::size_t index, std::unique_ptr<platform::WritableFile> real)
      : owner_(owner), index_(index), real_(std::move(real)) {}

  const std::string& Path() const noexcept override { return real_->Path(); }
  void Append(std::span<const std::uint8_t> bytes) override {
    owner_.WaitWhileWritesHeld();
    owner_.Append(index_, *real_, bytes);
  }
  // Nothing to start: what counts as durable is only what Sync records, so early writeback would
  // change no outcome.
  void StartWriteback(std::uint64_t, std::uint64_t) noexcept override {}
  void Sync() override { owner_.Sync(index_, real_->Path()); }
  bool Deleted() const override { return real_->Deleted(); }
  std::uint64_t Size() const override { return owner_.Size(index_, *real_); }
  void Close() override { real_->Close(); }

 private:
  FaultEnv& owner_;
  const std::size_t index_;
  std::unique_ptr<platform::WritableFile> real_;
};

// A file of the system's being read, which fails where the fault says.
class FaultEnv::FaultReadable final : public ReadThrough {
 public:
  FaultReadable(FaultEnv& owner, std::unique_ptr<platform::ReadableFile> real)
      : ReadThrough(std::move(real)), owner_(owner) {}

  std::size_t Read(std::span<std::uint8_t> into) override {
    {
      platform::MutexLock lock(owner_.mutex_);
      if (owner_.failReadAt_) {
        // With the fault at byte 100 and 60 bytes read, a request for 64 is trimmed to 40; the
        // next read finds read_ at 100 and throws.
        if (read_ >= *owner_.failReadAt_) throw platform::IoError(owner_.failReadCode_, "reading", Path());
        into = into.first(static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), *owner_.failReadAt_ - read_)));
      }
    }
    // Runs outside the lock, so a slow read holds up no append or sync. Only the bytes that really
    // came move read_ towards the fault.
    const std::size_t got = ReadThrough::Read(into);
    read_ += got;
    return got;
  }

 private:
  FaultEnv& owner_;
  std::uint64_t read_ = 0;
};

// A result file of the system's, whose writes can fail as a full disk's.
class FaultEnv::FaultOutput final : public platform::OutputFile {
 public:
  FaultOutput(FaultEnv& owner, std::unique_ptr<platform::OutputFile> real)
      : owner_(owner), real_(std::move(real)) {}

  const std::string& Path() const noexcept override { return real_->Path(); }
  void Write(std::span<const std::uint8_t> bytes) override {
    // Asked before the real write, so a refused one leaves written_ and the file as they were.
    RefuseIfFull(written_, bytes.size());
    real_->Write(bytes);
    written_ += bytes.size();
  }
  bool Seekable() const noexcept override { return real_->Seekable(); }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // Judged by where this write ends; written_ stays put, since it follows only the sequential
    // writes.
    RefuseIfFull(offset, bytes.size());
    real_->WriteAt(offset, bytes);
  }
  std::string WorkingPath() const override { return real_->WorkingPath(); }
  void Commit() override { real_->Commit(); }

 private:
  // As the system's result file words a failed write.
  void RefuseIfFull(std::uint64_t offset, std::size_t length) const {
    platform::MutexLock lock(owner_.mutex_);
    // Aiming plays no part for output files: the fault of FailWriteAt applies whatever the path
    // ends in.
    if (owner_.WriteRefused(offset, length)) {
      throw platform::FailureError(platform::FileFailure::Write, owner_.failWriteCode_, Path());
    }
  }

  FaultEnv& owner_;
  std::unique_ptr<platform::OutputFile> real_;
  std::uint64_t written_ = 0;
};

void FaultEnv::ThrowAtAppend(unsigned nth, std::exception_ptr error) {
  platform::MutexLock lock(mutex_);
  // A countdown that Append takes down to 0; at 0 no such fault is armed.
  throwAtAppend_ = nth;
  appendError_ = std::move(error);
}

void FaultEnv::ThrowAtCreate(std::exception_ptr error) {
  platform::MutexLock lock(mutex_);
  createError_ = std::move(error);
}

void FaultEnv::RefuseCreate(std::uint32_t code) {
  platform::MutexLock lock(mutex_);
  refuseCreate_ = code;
}

void FaultEnv::FailWriteAt(std::uint64_t byte, std::uint32_t code) {
  platform::MutexLock lock(mutex_);
  failWriteAt_ = byte;
  failWriteCode_ = code;
}

void FaultEnv::FailReadAt(std::uint64_t byte, std::uint32_t code) {
  platform::MutexLock lock(mutex_);
  failReadAt_ = byte;
  failReadCode_ = code;
}

void FaultEnv::AimFaultsAt(std::string suffix) {
  platform::MutexLock lock(mutex_);
  aimedAt_ = std::move(suffix);
}

void FaultEnv::RefuseSync(unsigned nth, std::uint32_t code) {
  platform::MutexLock lock(mutex_);
  refuseSync_ = nth;
  refuseSyncCode_ = code;
}

void FaultEnv::HoldSyncs() {
  platform::MutexLock lock(mutex_);
  syncsHeld_ = true;
}

void FaultEnv::ReleaseSyncs() {
  platform::MutexLock lock(mutex_);
  syncsHeld_ = false;
  changed_.SignalAll();
}

void FaultEnv::HoldWrites() {
  platform::MutexLock lock(mutex_);
  writesHeld_ = true;
}

void FaultEnv::ReleaseWrites() {
  platform::MutexLock lock(mutex_);
  writesHeld_ = false;
  changed_.SignalAll();
}

void FaultEnv::CutPowerAtByte(std::uint64_t byte) {
  platform::MutexLock lock(mutex_);
  cutAtByte_ = byte;
}

void FaultEnv::CutPowerDuringSync(unsigned nth) {
  platform::MutexLock lock(mutex_);
  cutDuringSync_ = nth;
}

void FaultEnv::CutPowerAfterSync(unsigned nth) {
  platform::MutexLock lock(mutex_);
  cutAfterSync_ = nth;
}

void FaultEnv::CutPowerNow() {
  platform::MutexLock lock(mutex_);
  powerCut_ = true;
  // Wakes held appends, held syncs and WaitUntil, all of which stop waiting once the power is
  // gone.
  changed_.SignalAll();
}

void FaultEnv::CutShortAt(std::uint64_t byte, std::uint64_t length) {
  platform::MutexLock lock(mutex_);
  cutShortAt_ = byte;
  cutShortTo_ = length;
}

void FaultEnv::KeepFilesInMemory(std::string kind) {
  platform::MutexLock lock(mutex_);
  memoryKind_ = std::move(kind);
}

bool FaultEnv::PowerCut() const {
  platform::MutexLock lock(mutex_);
  return powerCut_;
}

std::vector<FaultEnv::FileRecord> FaultEnv::Files() const {
  platform::MutexLock lock(mutex_);
  return files_;
}

bool FaultEnv::WaitUntil(const std::function<bool(const std::vector<FileRecord>&)>& done,
                                std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  platform::MutexLock lock(mutex_);
  // A power cut ends the wait with true even if `done` does not hold, so callers that care must
  // ask PowerCut. `done` runs with mutex_ held and sees the records at one moment.
  while (!powerCut_ && !done(files_)) {
    // After a timeout the conditions are looked at once more, so a change that came right at the
    // deadline still counts.
    if (!changed_.WaitUntil(deadline) && !powerCut_ && !done(files_)) return false;
  }
  return true;
}

std::unique_ptr<platform::WritableFile> FaultEnv::CreateNew(const std::string& name) {
  platform::MutexLock lock(mutex_);
  // Both faults are checked before the system is asked, so a failing create leaves no file and no
  // record. They stay armed for later creates.
  if (refuseCreate_) throw platform::CreateError(*refuseCreate_, platform::FullPath(name));
  if (createError_) std::rethrow_exception(createError_);
  std::unique_ptr<platform::WritableFile> real = platform::DefaultEnv().CreateNew(name);
  if (!real) return nullptr;
  // Still under the lock, so the index handed out below is this file's. files_ only grows, which
  // keeps it right for good.
  files_.push_back(FileRecord{real->Path()});
  // Decided once, at creation: a later AimFaultsAt does not change files that already exist.
  files_.back().Aimed = aimedAt_ ? files_.back().Path.ends_with(*aimedAt_) : !files_.back().Path.ends_with(".run.jsonl");
  return std::make_unique<FaultFile>(*this, files_.size() - 1, std::move(real));
}

std::string_view FaultEnv::MemoryFileSystemOf(const std::string& path) {
  {
    platform::MutexLock lock(mutex_);
    // The view points into memoryKind_, so it holds only until KeepFilesInMemory is called again.
    // An empty kind leaves the answer to the system.
    if (!memoryKind_.empty()) return memoryKind_;
  }
  return platform::DefaultEnv().MemoryFileSystemOf(path);
}

void FaultEnv::SyncFolderOf(const std::string& path) {
  platform::MutexLock lock(mutex_);
  // A folder sync after the cut must not count, or ApplyCut would keep a file whose entry never
  // became durable.
  if (powerCut_) return;
  for (FileRecord& file : files_) {
    if (file.Path == path) file.FolderSynced = true;
  }
  changed_.SignalAll();
}

std::unique_ptr<platform::RandomAccessFile> FaultEnv::OpenRandomAccess(const std::string& name) {
  return platform::DefaultEnv().OpenRandomAccess(name);
}

std::unique_ptr<platform::ReadableFile> FaultEnv::OpenRead(const std::string& name) {
  return std::make_unique<FaultReadable>(*this, platform::DefaultEnv().OpenRead(name));
}

std::unique_ptr<platform::OutputFile> FaultEnv::CreateOutput(const std::string& path, bool replace) {
  return std::make_unique<FaultOutput>(*this, platform::DefaultEnv().CreateOutput(path, replace));
}

// The lock is let go on return and Append takes it afresh. If a power cut ended the wait, Append
// then counts the bytes as dropped.
void FaultEnv::WaitWhileWritesHeld() {
  platform::MutexLock lock(mutex_);
  while (!powerCut_ && writesHeld_) changed_.Wait();
}

bool FaultEnv::WriteRefused(std::uint64_t offset, std::size_t length) const {
  // A write ending exactly at the limit passes: with the limit at 100, 40 bytes at offset 60 go
  // through and 41 are refused.
  return failWriteAt_ && offset + length > *failWriteAt_;
}

void FaultEnv::Append(std::size_t index, platform::WritableFile& real, std::span<const std::uint8_t> bytes) {
  platform::MutexLock lock(mutex_);
  FileRecord& file = files_[index];
  if (powerCut_) {
    // Counted so that Size can still tell the program the length it expects.
    file.Dropped += bytes.size();
    return;
  }
  // Appended does not move on a refusal, so the same append tried again is refused again.
  if (file.Aimed && WriteRefused(file.Appended, bytes.size())) {
    throw platform::IoError(failWriteCode_, "writing", file.Path);
  }
  // Only appends to aimed files that got past the checks above count down. Once it has struck, the
  // countdown rests at 0 and later appends go through.
  if (file.Aimed && throwAtAppend_ != 0 && --throwAtAppend_ == 0) std::rethrow_exception(appendError_);
  // Strikes once, then disarms. Appended is left alone, so from here on it can exceed the real
  // file's length.
  if (file.Aimed && cutShortAt_ && file.Appended >= *cutShortAt_) {
    std::filesystem::resize_file(file.Path, cutShortTo_);
    cutShortAt_.reset();
  }
  const std::uint64_t end = file.Appended + bytes.size();
  std::size_t reached = bytes.size();
  // Strikes only the append that crosses the byte. With the cut at 100 and 60 appended, 50 more
  // bytes give an end of 110: 40 are written, 10 dropped and the power goes. A file already at or
  // past the byte is not struck.
  if (file.Aimed && cutAtByte_ && file.Appended < *cutAtByte_ && end >= *cutAtByte_) {
    reached = static_cast<std::size_t>(*cutAtByte_ - file.Appended);
    powerCut_ = true;
  }
  // Under the lock, so a sync never sees half an append.
  real.Append(bytes.first(reached));
  file.Appended += reached;
  file.Dropped += bytes.size() - reached;
  changed_.SignalAll();
}

void FaultEnv::Sync(std::size_t index, const std::string& path) {
  platform::MutexLock lock(mutex_);
  if (powerCut_) return;
  FileRecord& file = files_[index];
  // Counts completed syncs only, so a refused sync keeps its number and is refused again when
  // retried. Numbers start at 1, which lets 0 mean that a sync fault is off.
  const unsigned nth = file.Syncs + 1;
  const bool aimed = file.Aimed;
  if (aimed && refuseSync_ == nth) throw platform::IoError(refuseSyncCode_, "syncing", path);
  // Appends hold the lock throughout: all appended so far came before.
  const std::uint64_t covered = file.Appended;
  // A held sync lets appends in, as a real disk's sync does. (The file's
  // record is looked up again after it: the list may grow.)
  while (!powerCut_ && syncsHeld_) changed_.Wait();
  // The cut came while the sync was held: it returns as if it had succeeded, but Synced keeps its
  // old value.
  if (powerCut_) return;
  if (aimed && cutDuringSync_ == nth) {
    // Neither Synced nor Syncs moves, so ApplyCut treats the bytes this sync was to cover as
    // unsynced.
    powerCut_ = true;
  } else {
    files_[index].Synced = covered;
    files_[index].Syncs = nth;
    // Set under the same lock as the record, so no append can slip in between the completed sync
    // and the cut.
    if (aimed && cutAfterSync_ == nth) powerCut_ = true;
  }
  changed_.SignalAll();
}

std::uint64_t FaultEnv::Size(std::size_t index, const platform::WritableFile& real) const {
  // Under the lock, so the size never holds half an append.
  platform::MutexLock lock(mutex_);
  // After a cut the real file stops growing; with 100 bytes in it and 10 dropped, the program is
  // told 110.
  return real.Size() + files_[index].Dropped;
}

void FaultEnv::ApplyCut(CutTail tail, std::uint32_t seed) {
  namespace fs = std::filesystem;
  // The same seed over the same records gives the same lengths, so a failing case can be repeated.
  std::mt19937 lengths(seed);
  platform::MutexLock lock(mutex_);
  powerCut_ = true;
  for (const FileRecord& file : files_) {
    // Also removes files created after the cut, as their folder sync is ignored.
    if (!file.FolderSynced) {
      fs::remove(file.Path);
      continue;
    }
    const std::uint64_t unsynced = file.Appended - file.Synced;
    // The remainder runs from 0 to unsynced inclusive: with 4096 synced of 5000 appended, 0 to 904
    // further bytes are kept.
    const std::uint64_t some = unsynced == 0 ? 0 : lengths() % (unsynced + 1);
    switch (tail) {
      case CutTail::Drop:
        fs::resize_file(file.Path, file.Synced);
        break;
      case CutTail::KeepSome:
        fs::resize_file(file.Path, file.Synced + some);
        break;
      case CutTail::ZeroFill:
        // Cutting back first discards the unsynced data; growing the file again then fills the
        // same span with zeros.
        fs::resize_file(file.Path, file.Synced);
        fs::resize_file(file.Path, file.Synced + some);
        break;
    }
  }
}

}  // namespace testing_support
