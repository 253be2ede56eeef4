#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/Mutex.h"
#include "support/PollUntil.h"

namespace testing_support {

// What a power cut leaves of the bytes written after the last completed
// sync: nothing, some of them, or as many zero bytes in their place (what
// some file systems show of blocks whose size reached the disk but whose
// data did not).
enum class CutTail { Drop, KeepSome, ZeroFill };

// An environment for tests, in the spirit of a fault-injecting storage
// layer: files are created through the system's (platform::DefaultEnv), and
// every append and sync goes through here, where it can be failed, the
// file cut short as another program would, and a power cut simulated; the
// file system can say it keeps its files in memory. After the power cut
// nothing more reaches the disk (appends and syncs still answer success:
// the machine is gone, and what the program does next is never seen);
// ApplyCut then leaves each file as the disk would have it: what the last
// completed sync covered, and of the rest only what the CutTail says. A
// file whose folder entry was never synced is gone altogether. Files are
// read, and result files written, through the system's as well, where a
// read or a write can be failed. Thread-safe.
class FaultEnv final : public platform::Env {
 public:
  // What happened to one file, by the order of creation.
  struct FileRecord {
    std::string Path;
    std::uint64_t Appended = 0;  // bytes that reached the disk's cache
    std::uint64_t Synced = 0;    // of those, durable
    std::uint64_t Dropped = 0;   // appended once the power had gone: answered, never written
    unsigned Syncs = 0;          // completed syncs
    bool FolderSynced = false;
    bool Aimed = true;  // the faults of one file (below) are for this one
  };

  FaultEnv() = default;
  FaultEnv(const FaultEnv&) = delete;
  FaultEnv& operator=(const FaultEnv&) = delete;

  // --- faults, set before the files are used
  // The faults that strike one file (a failed or thrown write, a refused
  // sync, a cut short file, a power cut at a byte or a sync) strike the
  // files whose path ends in `suffix`; by default every file but a run's
  // record (".run.jsonl"), so that a test of the log file's faults sees the
  // log file's. A stalled disk and a power cut now strike every file.
  void AimFaultsAt(std::string suffix);
  // Creating a file fails with `code` (a folder that cannot be written).
  void RefuseCreate(std::uint32_t code);
  // Creating a file throws `error`: a fault that is not the system's.
  void ThrowAtCreate(std::exception_ptr error);
  // The append (or output write) that would take a file past `byte` fails
  // with `code`, writing nothing (as the system's file, which cuts a failed
  // block back).
  void FailWriteAt(std::uint64_t byte, std::uint32_t code);
  // The `nth` append of a file (from 1) throws `error` instead of writing:
  // a fault that is not the system's (memory running out on the way).
  void ThrowAtAppend(unsigned nth, std::exception_ptr error);
  // Reading a file past `byte` fails with `code`: the read that would reach
  // past it returns the bytes before it, the next one fails.
  void FailReadAt(std::uint64_t byte, std::uint32_t code);
  // The `nth` sync of a file (from 1) fails with `code`.
  void RefuseSync(unsigned nth, std::uint32_t code);
  // Syncs wait, from the next one on, until ReleaseSyncs (a stalled disk).
  // A sync covers what was appended when it began; appends go on meanwhile.
  void HoldSyncs();
  void ReleaseSyncs();
  // Appends wait, from the next one on, until ReleaseWrites (a write held
  // up behind a stalled disk). Syncs go on meanwhile.
  void HoldWrites();
  void ReleaseWrites();
  // The power goes when a file reaches `byte`, part-way through an append:
  // the bytes before it are written, the rest of that append and all that
  // follows are not.
  void CutPowerAtByte(std::uint64_t byte);
  // The power goes while the `nth` sync runs: it never completes.
  void CutPowerDuringSync(unsigned nth);
  // The power goes just after the `nth` sync has completed.
  void CutPowerAfterSync(unsigned nth);
  // The power goes now.
  void CutPowerNow();
  // Another program cuts the file to its first `length` bytes once it
  // holds `byte` bytes, just before the next append goes in (`: > FILE` is
  // a cut to 0). The records go on counting what the program appended.
  // POSIX only: Windows lets no other program write a log file.
  void CutShortAt(std::uint64_t byte, std::uint64_t length);
  // The file system says it keeps its files in memory only, as `kind`
  // ("tmpfs", "ramfs") names it.
  void KeepFilesInMemory(std::string kind);

  bool PowerCut() const;
  std::vector<FileRecord> Files() const;
  // Waits until `done` holds for the records, or the power is cut (at most
  // `limit`, which only ends a hang; false then).
  bool WaitUntil(const std::function<bool(const std::vector<FileRecord>&)>& done,
                 std::chrono::milliseconds limit = kHangDeadline);
  // Leaves the files on disk as the cut would. Call once the files are
  // closed. `seed` picks the lengths KeepSome and ZeroFill keep.
  void ApplyCut(CutTail tail, std::uint32_t seed);

  // platform::Env
  std::unique_ptr<platform::WritableFile> CreateNew(const std::string& name) override;
  std::string_view MemoryFileSystemOf(const std::string& path) override;
  void SyncFolderOf(const std::string& path) override;
  std::unique_ptr<platform::ReadableFile> OpenRead(const std::string& name) override;
  // The system's, unchanged: a reader of blocks is not among what these tests fail.
  std::unique_ptr<platform::RandomAccessFile> OpenRandomAccess(const std::string& name) override;
  std::unique_ptr<platform::OutputFile> CreateOutput(const std::string& path, bool replace) override;

 private:
  class FaultFile;
  class FaultReadable;
  class FaultOutput;
  friend class FaultFile;
  friend class FaultReadable;
  friend class FaultOutput;

  // Returns once appends are not held (ReleaseWrites, or the power cut);
  // a held append has appended nothing yet, and lets syncs in meanwhile.
  void WaitWhileWritesHeld();
  // Whether the write fault refuses `length` bytes at `offset`.
  bool WriteRefused(std::uint64_t offset, std::size_t length) const REQUIRES(mutex_);

  void Append(std::size_t file, platform::WritableFile& real, std::span<const std::uint8_t> bytes);
  void Sync(std::size_t file, const std::string& path);
  // The file's size as the program would find it had the power stayed on.
  std::uint64_t Size(std::size_t file, const platform::WritableFile& real) const;

  mutable platform::Mutex mutex_;
  platform::CondVar changed_{mutex_};
  std::vector<FileRecord> files_ GUARDED_BY(mutex_);
  bool powerCut_ GUARDED_BY(mutex_) = false;
  std::optional<std::string> aimedAt_ GUARDED_BY(mutex_);  // AimFaultsAt
  std::optional<std::uint32_t> refuseCreate_ GUARDED_BY(mutex_);
  unsigned throwAtAppend_ GUARDED_BY(mutex_) = 0;
  std::exception_ptr createError_ GUARDED_BY(mutex_);
  std::exception_ptr appendError_ GUARDED_BY(mutex_);
  std::optional<std::uint64_t> failWriteAt_ GUARDED_BY(mutex_);
  std::uint32_t failWriteCode_ GUARDED_BY(mutex_) = 0;
  std::optional<std::uint64_t> failReadAt_ GUARDED_BY(mutex_);
  std::uint32_t failReadCode_ GUARDED_BY(mutex_) = 0;
  unsigned refuseSync_ GUARDED_BY(mutex_) = 0;
  bool syncsHeld_ GUARDED_BY(mutex_) = false;
  bool writesHeld_ GUARDED_BY(mutex_) = false;
  std::uint32_t refuseSyncCode_ GUARDED_BY(mutex_) = 0;
  std::optional<std::uint64_t> cutAtByte_ GUARDED_BY(mutex_);
  unsigned cutDuringSync_ GUARDED_BY(mutex_) = 0;
  unsigned cutAfterSync_ GUARDED_BY(mutex_) = 0;
  std::optional<std::uint64_t> cutShortAt_ GUARDED_BY(mutex_);
  std::uint64_t cutShortTo_ GUARDED_BY(mutex_) = 0;
  std::string memoryKind_ GUARDED_BY(mutex_);
};

}  // namespace testing_support
