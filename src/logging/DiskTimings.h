#pragma once

#include <chrono>

namespace logging {

// The writer's pace with the disk, and the run record's. Shorter only in
// tests.
struct TDiskTimings {
  // A sync starts this long after the one before began (at once if that
  // one took longer).
  std::chrono::milliseconds SyncInterval{250};
  // While the disk keeps up, no byte the writer has appended waits longer
  // than this to be durable; a disk that holds one back longer is behind.
  std::chrono::milliseconds UnsyncedBound{1000};
  // How often the disk is looked at apart from the writer (TDiskWatch).
  std::chrono::milliseconds WatchPeriod{100};
  // The end of a run (Stop, a close, a quit signal) that has waited this
  // long on the disk is told, and its figures are shown again no more often.
  std::chrono::milliseconds EndWaitTold{1000};
  // The run record's progress lines: one this often while words arrive,
  // and at least one this often while none do.
  std::chrono::milliseconds RecordProgress{1000};
  std::chrono::milliseconds RecordQuietProgress{60000};
};

}  // namespace logging
