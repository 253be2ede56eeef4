/*
 * Turns what a run's threads report into stamped record lines, under one mutex. Until Opened has
 * made the file and started its writer, the lines collect in a string; Opened puts them behind the
 * start line and later ones go straight to the writer. WriterEnded leaves the final figures for
 * End, which picks the reason for the ending, takes the writer away and waits for it with the
 * mutex released. Once the record has ended or could not be made, further lines are dropped.
 */
#include "logging/RunRecord.h"

#include <utility>

#include "format/RunRecordFields.h"
#include "logging/AbandonedSyncs.h"
#include "logging/Notifications.h"
#include "platform/FileError.h"

namespace logging {

namespace rec = format::record;

TRunRecord::TRunRecord(TRecordSettings settings, platform::WindowHandle window, const TDiskTimings& timings,
                       const RecordClock& clock)
    : window_(window), timings_(timings), clock_(clock), settings_(std::move(settings)) {}

TRunRecord::~TRunRecord() {
  // Moved out so that the mutex is free while the writer is destroyed; after End there is none
  // left.
  std::unique_ptr<TRecordWriter> writer;
  {
    platform::MutexLock lock(mutex_);
    writer = std::move(writer_);
  }
  // A run whose end never came (its transfer thread did not get that far):
  // what was said is still written, without an end line.
  writer.reset();
}

void TRunRecord::SetBufferBytes(std::uint32_t bytes) {
  platform::MutexLock lock(mutex_);
  settings_.BufferBytes = bytes;
}

void TRunRecord::Put(const TRecordWriter::Compose& compose) {
  if (ended_) return;
  if (writer_) {
    writer_->Add(compose);
  } else {
    // Composed at once, so a held line keeps the time it was said, not the time the file was made.
    held_ += compose(clock_.Now());
  }
}

void TRunRecord::Say(std::string_view line) {
  platform::MutexLock lock(mutex_);
  Put([&](const RecordClock::Stamp& at) { return TextLine(at, rec::kLog, line); });
}

void TRunRecord::Warn(std::string_view text, std::string_view cause) {
  platform::MutexLock lock(mutex_);
  Put([&](const RecordClock::Stamp& at) { return TextLine(at, rec::kWarning, text, cause); });
}

void TRunRecord::Halt(std::string_view text, std::string_view cause) {
  platform::MutexLock lock(mutex_);
  // With two halts, both lines are recorded but `how_` keeps the first cause, and EndsBecause can
  // no longer replace it.
  if (!halted_) {
    halted_ = true;
    how_ = cause;
  }
  Put([&](const RecordClock::Stamp& at) { return TextLine(at, rec::kHalt, text, cause); });
}

void TRunRecord::EndsBecause(std::string_view how) {
  platform::MutexLock lock(mutex_);
  if (!halted_) how_ = how;
}

void TRunRecord::Opened(platform::Env& env, const std::string& logPath, const platform::WallClockReading& named) {
  const std::string path = logPath + std::string(rec::kSuffix);
  std::unique_ptr<platform::WritableFile> file;
  std::string failure;
  try {
    file = env.CreateNew(path);
    if (!file) failure = "Cannot create file \"" + platform::FullPath(path) + "\". Another program has taken the name.";
  } catch (const platform::FileError& e) {
    failure = e.what();
  }
  // Reached both when the name is taken (null file) and on a FileError.
  if (!file) {
    // The log file is what counts: the run goes on without its record.
    PostLogText(window_, "The run record could not be made: " + AsSentence(failure) + " The run goes on without it.");
    platform::MutexLock lock(mutex_);
    ended_ = true;
    held_.clear();
    return;
  }
  // Stamped at Go, so that the lines said since follow it in time too.
  const RecordClock::Stamp at = clock_.Go();
  // Held until `writer_` is set, so no line can fall between the held text and the writer. Lines
  // said while the file was being made are still in `held_` and go along.
  platform::MutexLock lock(mutex_);
  auto writer = std::make_unique<TRecordWriter>(std::move(file), clock_, window_, timings_);
  const std::string first = StartLine(at, settings_, logPath, named) + std::exchange(held_, {});
  writer->Add([&](const RecordClock::Stamp&) { return first; });
  try {
    writer->Start();
  } catch (const std::system_error& e) {
    PostLogText(window_, "The run record could not be made: " + AsSentence(e.what()) + " The run goes on without it.");
    ended_ = true;
    return;
  }
  writer_ = std::move(writer);
}

void TRunRecord::Follow(TRunProgressSource* source) {
  platform::MutexLock lock(mutex_);
  if (writer_) writer_->Follow(source);
}

void TRunRecord::WriterEnded(const TRunProgress& final, bool durable, bool abandoned) {
  platform::MutexLock lock(mutex_);
  if (writer_) writer_->Follow(nullptr);
  final_ = final;
  durable_ = durable;
  abandoned_ = abandoned;
  Put([&](const RecordClock::Stamp& at) { return ProgressLine(clock_, at, final, final.MaxBacklog); });
}

void TRunRecord::End(bool ownStop, const DurabilityWaiver* waiver) {
  std::unique_ptr<TRecordWriter> writer;
  TRecordEnd end;
  {
    platform::MutexLock lock(mutex_);
    if (ended_) return;
    ended_ = true;
    held_.clear();
    if (!writer_) return;
    writer = std::move(writer_);
    // Abandonment outranks a halt's cause, and a halt outranks a failed worker. Without either,
    // `ownStop` false gives kHowWorkerFailed even if EndsBecause named a reason; an empty reason
    // becomes kHowStop.
    std::string_view how = how_;
    if (abandoned_) {
      how = rec::kHowAbandoned;
    } else if (!halted_ && !ownStop) {
      how = rec::kHowWorkerFailed;
    } else if (how.empty()) {
      how = rec::kHowStop;
    }
    end = TRecordEnd{std::string(how), final_, durable_ && !abandoned_};
  }
  // From here the mutex is free: other threads' calls return at once on `ended_` instead of
  // waiting for the disk.
  const platform::WallClockReading wall = clock_.ReadWall();
  const bool kept = writer->Finish([&](const RecordClock::Stamp& at) { return EndLine(at, end, wall); },
                                   [waiver] { return waiver != nullptr && waiver->Waived(); });
  if (!kept && !writer->Finished()) {
    // Given up while the thread may be inside a call on the record's file.
    KeepUntilExit(std::move(writer), nullptr);
  }
}

}  // namespace logging
