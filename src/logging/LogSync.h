#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/Event.h"
#include "platform/FileSystem.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace logging {

// Keeps the log file durable behind the writer, on a thread of its own so
// that neither the writer nor the board ever waits for the disk to sync.
//
// The bound: at most kMaxUnsyncedTime of the data handed to the writer is
// ever only in the system's cache. It is kept here. What the writer
// appends is handed to the disk as each whole chunk of it is there
// (StartWriteback), and a sync starts kSyncInterval after the one before
// began (at once if that one took longer), covering all that was appended
// before it. A byte appended just after one sync began is durable when the
// next ends: within kSyncInterval (or that sync's own time) plus the next
// sync's time, which the early writeback keeps to the little appended
// since. The writer's queue adds at most the backlog's time, which the
// window holds under 256 buffers (0.2 s at 40 MB/s). With syncs of up to a
// few hundred milliseconds, that stays within the second.
//
// Start it once the file is open: it first makes the file's name durable
// (its folder's entry). A sync or that folder sync that fails is reported
// to the window with the system's reason and WM_WRITEFAILED, as a failed
// write is: the data may be lost, so the run must halt.
//
// Appended belongs to the writer's thread; Finish to the owner's, after
// the writer's last append.
class TSyncThread : public platform::TThread {
 public:
  static constexpr std::chrono::milliseconds kSyncInterval{250};
  static constexpr std::chrono::milliseconds kMaxUnsyncedTime{1000};
  // Writeback is started a whole chunk at a time, never on the page the
  // writer is still filling: a page under writeback holds up the next write
  // to it (where the disk needs stable pages) for as long as the disk takes.
  static constexpr std::uint64_t kWritebackChunk = std::uint64_t{4} << 20;

  // `file` must outlive this object. `interval` is kSyncInterval but in
  // tests.
  TSyncThread(platform::WritableFile& file, platform::FileSystem& fileSystem, platform::WindowHandle window,
              std::chrono::milliseconds interval = kSyncInterval);
  ~TSyncThread() override;

  // The file now holds `length` bytes. Wakes the sync thread only when it
  // has something to start: a new whole chunk, or a first byte to sync
  // after a pause; otherwise it wakes when its sync falls due.
  void Appended(std::uint64_t length) noexcept;

  // True once a sync has failed (and been reported): nothing appended
  // after it can be trusted to the disk.
  bool Failed() const noexcept { return failed_.load(std::memory_order_acquire); }

  // Ends the thread and syncs everything appended, on the caller's thread,
  // before returning: when it returns true the whole file is on the disk.
  // False when a sync failed (reported once).
  bool Finish();

 protected:
  void Execute() override;

 private:
  // Ends the thread: a wait in progress is woken to see the request.
  void Stop();
  bool SyncNow();
  bool Report(const char* what);

  platform::WritableFile& file_;
  platform::FileSystem& fileSystem_;
  const platform::WindowHandle window_;
  const std::chrono::milliseconds interval_;
  std::atomic<std::uint64_t> appended_{0};
  std::atomic<bool> failed_{false};
  // Set while the sync thread waits with nothing unsynced.
  std::atomic<bool> idle_{false};
  platform::Event wake_{platform::Event::Mode::AutoReset};
  // The sync thread's own until Finish, which runs after it has ended.
  std::uint64_t writebackStarted_ = 0;
  std::uint64_t synced_ = 0;
};

}  // namespace logging
