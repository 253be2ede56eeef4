#pragma once

// What a viewer window does with its file, whatever the toolkit: opening
// one in place of the one shown (saying why when it cannot be shown),
// taking in what the indexing worker did, polling a file still being
// written and keeping the plot with it, and the words of the status bar
// and the title. After every change of the session (opened, polled,
// indexed, read again before a draw) the window keeps its timers as it
// says now: Poll every kPollMs while Following(), IndexingTick every
// kIndexingMs while IndexingNow(), a timer the system refused tried again
// at the next change; and repaints when either says so.

#include <memory>
#include <string>

#include "platform/Env.h"
#include "recording/IndexingHooks.h"
#include "viewer/common/PlotControl.h"

namespace viewer {

class ViewerSession {
 public:
  static constexpr int kPollMs = 250;
  // How often the plot takes in what the indexing worker did.
  static constexpr int kIndexingMs = 50;
  static constexpr const char* kWelcome = "Open a log file (File > Open, or drop it here).";

  // Files are opened through `env`, which outlives the session; `hooks` go
  // to every recording it opens.
  explicit ViewerSession(platform::Env& env, recording::IndexingHooks hooks = {});
  ~ViewerSession();

  PlotControl& Plot() { return plot_; }
  const PlotControl& Plot() const { return plot_; }

  // Opens `path` (as the system takes it: bytes on Linux, UTF-8 on
  // Windows) in place of the recording shown; on failure the plot and the
  // status say why and it returns false.
  bool Open(const std::string& path);
  // Reads what the file gained since the last poll, or the file again when
  // it was cut short, rewritten or replaced; says so when it was. True
  // when the plot may have changed.
  bool Poll();
  // Takes in what the worker indexed; true when the plot may have changed.
  bool IndexingTick();
  // Polls at once when the file changed other than by growing: called
  // before the plot is drawn, as drawing reads the file. True when it did.
  bool CheckBeforeDraw();

  bool IndexingNow() const;
  // Whether the recording shown is still followed (not after its file was
  // deleted).
  bool Following() const;
  // The window's title, and what the status bar says about the file (a
  // failure, or its form, samples, rate and state).
  std::string Title() const;
  const std::string& StatusText() const { return status_; }

 private:
  void UpdateStatus();

  platform::Env& env_;
  const recording::IndexingHooks hooks_;
  std::unique_ptr<Recording> recording_;
  // After the recording it refers to: destroyed before it.
  PlotControl plot_;
  std::string name_;
  std::string status_;
  // Why the last poll could not read the file; empty when it could.
  std::string pollFailure_;
};

}  // namespace viewer
