#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "logging/DiskTimings.h"
#include "logging/DurabilityWaiver.h"
#include "logging/RecordClock.h"
#include "logging/RecordEvents.h"
#include "logging/RecordWriter.h"
#include "logging/RunProgress.h"
#include "platform/Env.h"
#include "platform/Mutex.h"
#include "platform/Window.h"

namespace logging {

// The run record: the run's settings, run-log lines, warnings, halts,
// progress and end, written beside the log file as "<log file>.run.jsonl"
// (docs/run-record.md).
//
// One per run, owned by the Go and Stop commands from Go until the next
// Go, so it outlives the run's threads, which all feed it: the window's
// thread (Go's and Stop's lines, the halts), the transfer thread (the file,
// the exit line, the end) and the writer (its lines, the progress). Every
// call is thread-safe and none waits for the record's disk but End.
//
// Lines said before the log file exists are kept and follow the start
// line; a run that makes no log file has no record, and what it said is
// dropped with it.
class TRunRecord {
 public:
  // Go is now. The log file's run log is `window`'s; the record is synced
  // at the log file's pace and its progress told at the pace of `timings`.
  TRunRecord(TRecordSettings settings, platform::WindowHandle window, const TDiskTimings& timings,
             const RecordClock& clock = RecordClock());
  ~TRunRecord();
  TRunRecord(const TRunRecord&) = delete;
  TRunRecord& operator=(const TRunRecord&) = delete;

  // The board's buffer size, once read back (before the log file exists).
  void SetBufferBytes(std::uint32_t bytes);

  // A run-log line, as the window shows it.
  void Say(std::string_view line);
  // A warning or a halt, besides its line (said apart): its text and its
  // machine-readable cause. The first halt's cause is how the run ended.
  void Warn(std::string_view text, std::string_view cause);
  void Halt(std::string_view text, std::string_view cause);
  // Why the Stop that ends the run was pressed (format::record::kHow...),
  // unless a halt has said so already.
  void EndsBecause(std::string_view how);

  // The log file at `logPath` has just been made, named after `named`: the
  // record is made beside it and begins. Told in the run log, and the run
  // goes on, when it cannot be.
  void Opened(platform::Env& env, const std::string& logPath, const platform::WallClockReading& named);

  // The progress is read from `source` while it runs (the writer);
  // WriterEnded ends that with the final figures, `durable` when all of it
  // reached the disk and `abandoned` when the wait for that was given up.
  void Follow(TRunProgressSource* source);
  void WriterEnded(const TRunProgress& final, bool durable, bool abandoned);

  // The run's end, after its last line: writes the end line and waits for
  // the record to be on the disk, or until `waiver` is waived. `ownStop`
  // is false when the run ended by itself (a failing board or thread).
  void End(bool ownStop, const DurabilityWaiver* waiver);

 private:
  // Queues the line `compose` makes, stamped now; kept while the file does
  // not exist yet.
  void Put(const TRecordWriter::Compose& compose) REQUIRES(mutex_);

  const platform::WindowHandle window_;
  const TDiskTimings timings_;
  const RecordClock clock_;

  platform::Mutex mutex_;
  TRecordSettings settings_ GUARDED_BY(mutex_);
  std::string held_ GUARDED_BY(mutex_);  // said before the file existed
  std::unique_ptr<TRecordWriter> writer_ GUARDED_BY(mutex_);
  bool ended_ GUARDED_BY(mutex_) = false;
  std::string how_ GUARDED_BY(mutex_);       // the first halt's cause, or the Stop's reason
  bool halted_ GUARDED_BY(mutex_) = false;   // how_ is a halt's
  TRunProgress final_ GUARDED_BY(mutex_);
  bool durable_ GUARDED_BY(mutex_) = false;
  bool abandoned_ GUARDED_BY(mutex_) = false;
};

}  // namespace logging
