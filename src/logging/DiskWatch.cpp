#include "logging/DiskWatch.h"

#include <utility>

#include "format/RunRecordFields.h"
#include "logging/DiskLines.h"
#include "logging/Notifications.h"

namespace logging {

TDiskWatch::TDiskWatch(const TWriterBacklog& writer, TSyncThread& syncer, const RunLog& log,
                       const TDiskTimings& timings, const DurabilityWaiver* waiver)
    : writer_(writer), syncer_(syncer), log_(log), timings_(timings), waiver_(waiver) {}

TDiskWatch::~TDiskWatch() {
  {
    platform::MutexLock lock(mutex_);
    stopping_ = true;
    wake_.Signal();
  }
  TerminateAndWait();
}

void TDiskWatch::Execute() {
  for (;;) {
    {
      platform::MutexLock lock(mutex_);
      const Clock::time_point next = Clock::now() + timings_.WatchPeriod;
      while (!stopping_ && wake_.WaitUntil(next)) {
      }
      if (stopping_) return;
    }
    Look();
  }
}

bool TDiskWatch::DiskBehind() {
  Look();
  platform::MutexLock lock(mutex_);
  return toldBehind_;
}

void TDiskWatch::EndBegins() {
  platform::MutexLock lock(mutex_);
  ending_ = true;
  endBegan_ = Clock::now();
}

void TDiskWatch::Look() {
  std::vector<Told> lines;
  std::string label;
  {
    platform::MutexLock lock(mutex_);
    // The writer's side first: a buffer moving on to the file meanwhile is
    // then counted twice for a moment, never missed.
    const TUnwritten writer = writer_.Unwritten();
    const TSyncThread::State file = syncer_.Snapshot();
    if (file.Failed) return;  // reported, and the run halted
    const Clock::time_point now = Clock::now();
    const TDiskFigures figures = FiguresOf(writer, file, now);
    if (ending_) {
      LookAtEnd(figures, file, now, lines, label);
    } else {
      LookDuringRun(figures, file, now, lines);
    }
  }
  for (Told& line : lines) {
    if (line.Cause.empty()) {
      log_.Say(std::move(line.Text));
    } else {
      log_.Warn(std::move(line.Text), line.Cause);
    }
  }
  if (!label.empty()) PostDepthText(log_.Window, std::move(label));
}

void TDiskWatch::LookDuringRun(const TDiskFigures& figures, const TSyncThread::State& file, Clock::time_point now,
                               std::vector<Told>& lines) {
  const bool behind = figures.DiskLag > timings_.UnsyncedBound;
  if (behind && !behind_) {
    const std::uint64_t byTheHalt = TenthsUp(figures.ExposureByTheHalt);
    if (!toldBehind_ || byTheHalt > toldByTheHalt_) {
      lines.push_back({SlowDiskLine(figures, file, now), format::record::kDiskSlow});
      toldBehind_ = true;
      toldByTheHalt_ = byTheHalt;
    }
  }
  behind_ = behind;
}

void TDiskWatch::LookAtEnd(const TDiskFigures& figures, const TSyncThread::State& file, Clock::time_point now,
                           std::vector<Told>& lines, std::string& label) {
  if (!toldEndWait_) {
    // The disk, not the writer's own work, must be what holds the end up:
    // the oldest thing it holds back (a byte not yet durable, a write) has
    // waited that long as well.
    if (now - endBegan_ < timings_.EndWaitTold || figures.DiskLag < timings_.EndWaitTold) return;
    toldEndWait_ = true;
    lines.push_back({EndWaitLine(figures, file, now), {}});
    label_.clear();
  }
  if (label_.empty() || now - labelShown_ >= timings_.EndWaitTold) {
    std::string shown = EndWaitLabel(figures);
    labelShown_ = now;
    if (shown != label_) label = label_ = std::move(shown);
  }
  if (!waived_ && waiver_ != nullptr && waiver_->Waived()) {
    waived_ = true;
    syncer_.Waive();
    if (figures.BuffersToWrite > 0) lines.push_back({ClosingWaitsLine(figures, file, now), {}});
  }
}

void TDiskWatch::Finish(TSyncThread::End end) {
  {
    platform::MutexLock lock(mutex_);
    stopping_ = true;
    wake_.Signal();
  }
  WaitFor();
  Clock::time_point endBegan;
  {
    platform::MutexLock lock(mutex_);
    if (!toldEndWait_) return;
    endBegan = endBegan_;
  }
  const TSyncThread::State file = syncer_.Snapshot();
  log_.Say(EndWaitEndedLine(end, Clock::now() - endBegan, file.Appended - file.Durable));
  // An empty text gives the label back to the backlog.
  PostDepthText(log_.Window, std::string());
}

}  // namespace logging
