/*
 * Holds one recording at a time and keeps three things in step with it: the plot, the title's name
 * and the status line. Open replaces the recording, or leaves none and puts the reason in both
 * plot and status. While one is open, Poll and IndexingTick take in new data, tell the plot which
 * kind of change it was, then rebuild the status from the recording's present state.
 * CheckBeforeDraw runs the same Poll early when the file changed in a way that drawing must not
 * meet.
 */
#include "viewer/common/ViewerSession.h"

#include <new>
#include <utility>

#include "format/FormOfFile.h"
#include "platform/Env.h"
#include "recording/Recording.h"
#include "recording/RecordingError.h"
#include "recording/RunRecord.h"

namespace viewer {

using recording::FileChange;
using recording::RecordingError;

namespace {

// What the run record says of the run, for the status bar: "Board 0,
// ±5V, 8 channels single-ended, started 2024-01-02T03:04:05.123456+01:00,
// ended: Stop was pressed"; empty without a record.
std::string RecordSummary(const recording::RunRecord& record) {
  if (!record.Found) return {};
  if (!record.Usable) return "The run record beside it is set aside: settings from its name.";
  // Start is dereferenced without a check, so a record that is both Found and Usable must hold
  // one.
  const recording::RunStart& s = *record.Start;
  std::string text = s.BoardName + ", " + s.Range + ", " + std::to_string(s.ScanChannels) +
                     (s.ScanChannels == 1 ? " channel " : " channels ") +
                     (s.Differential ? "differential" : "single-ended") + ", started " + s.LocalStart.Text();
  if (!record.End) {
    text += ", no end in its run record (still recording, or it did not end cleanly)";
  } else {
    text += ", ended: " + std::string(recording::HowEndedText(record.End->How));
    if (!record.End->Durable) text += ", not all of it known to be on the disk";
  }
  return text;
}

}  // namespace

ViewerSession::ViewerSession(platform::Env& env, recording::IndexingHooks hooks)
    : env_(env), hooks_(std::move(hooks)) {
  plot_.SetMessage(kWelcome);
}

// Where the recording's type is known.
ViewerSession::~ViewerSession() = default;

bool ViewerSession::Open(const std::string& path) {
  // The plot holds a bare pointer to the recording, so it lets go before the recording is
  // destroyed.
  plot_.SetRecording(nullptr);
  // Stops its worker at once.
  recording_.reset();
  // A failure of the previous file would otherwise be appended to the new file's status.
  pollFailure_.clear();
  name_ = std::string(platform::FileNamePart(path));
  std::string failure;
  try {
    // From the root: the file is read again later (polls, a replaced
    // file), whatever the current folder is by then.
    recording_ = std::make_unique<Recording>(env_, platform::AbsolutePathName(path), Recording::Indexing::InBackground,
                                             hooks_);
  } catch (const RecordingError& error) {
    failure = name_ + " cannot be shown. " + error.what();
  } catch (const std::bad_alloc&) {
    failure = name_ + " cannot be shown: not enough memory for its index.";
  }
  // When the constructor threw, nothing was assigned: recording_ is still null, so later ticks and
  // polls return false at once.
  if (!failure.empty()) {
    // The name was needed for the message; cleared, it makes Title() fall back to plain "logview".
    name_.clear();
    plot_.SetMessage(failure);
    status_ = failure;
    return false;
  }
  plot_.SetMessage({});
  plot_.SetRecording(recording_.get());
  UpdateStatus();
  return true;
}

bool ViewerSession::IndexingTick() {
  if (!recording_) return false;
  const bool took = recording_->TakeIndexed();
  if (took) plot_.RecordingGrew();
  // Done even when nothing was taken, as the percentage may have moved or the indexing ended.
  UpdateStatus();
  return took;
}

bool ViewerSession::Poll() {
  if (!recording_ || !recording_->Following()) return false;
  bool changed = false;
  try {
    recording_->Refresh();
    // Counts as a change unless the switch says None; Deleted tells the plot nothing but still
    // returns true, so the new status gets shown.
    changed = true;
    switch (recording_->LastChange()) {
      case FileChange::None: changed = false; break;
      case FileChange::Grew: plot_.RecordingGrew(); break;
      case FileChange::Shrank: plot_.RecordingShrank(); break;
      case FileChange::Rewritten:
      case FileChange::Replaced: plot_.ShowAll(); break;
      case FileChange::Deleted: break;
    }
    // The first good poll after a failed one is a change even if the file is the same, because the
    // failure leaves the status.
    changed = changed || !pollFailure_.empty();
    pollFailure_.clear();
  } catch (const RecordingError& error) {
    // Compared before it is overwritten: a failure repeated at every poll returns true only the
    // first time.
    changed = pollFailure_ != error.what();
    pollFailure_ = error.what();
    plot_.SetMessage(pollFailure_);
  }
  UpdateStatus();
  return changed;
}

bool ViewerSession::CheckBeforeDraw() {
  if (!recording_ || !recording_->ChangedBeyondGrowth()) return false;
  // Poll's own result is dropped: true here means that the file was found changed, even if that
  // poll then failed with the same words as before.
  Poll();
  return true;
}

bool ViewerSession::IndexingNow() const { return recording_ && recording_->IndexingNow(); }

bool ViewerSession::Following() const { return recording_ && recording_->Following(); }

std::string ViewerSession::Title() const { return name_.empty() ? "logview" : name_ + " - logview"; }

void ViewerSession::UpdateStatus() {
  // Without a recording the status stays as it was, which keeps the reason Open wrote there.
  if (!recording_) return;
  std::string state =
      std::string(format::FormName(recording_->Form())) + "   " + std::to_string(recording_->WordCount()) + " samples";
  if (const auto rate = recording_->Rate()) {
    // As the rate is written in a log's name: up to 15 significant digits.
    state += "   " + SignificantText(*rate, 15) + " Hz";
  } else {
    state += "   rate unknown (not in the file's name)";
  }
  if (!recording_->Calibration()) state += "   The name gives no range: values in counts.";
  // Each optional part brings its own three leading spaces, so an empty one leaves no gap.
  if (const std::string summary = RecordSummary(recording_->Record()); !summary.empty()) state += "   " + summary;
  if (!recording_->FormFromName()) {
    state += "   (taken from its contents: the name ends in none of " + format::QuotedEndings() + ")";
  }
  if (recording_->IndexingNow()) {
    state += "   indexing " + std::to_string(recording_->IndexedPercent()) + "%";
  }
  if (const std::string resaved = recording_->Resaved(); !resaved.empty()) state += "   " + resaved;
  if (!recording_->Damage().empty()) state += "   " + recording_->Damage();
  if (!recording_->Notice().empty()) state += "   " + recording_->Notice();
  if (!pollFailure_.empty()) state += "   " + pollFailure_;
  status_ = state;
}

}  // namespace viewer
