#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Mutex.h"
#include "platform/Window.h"
#include "ui/common/BacklogLabel.h"
#include "ui/common/NotificationHandlers.h"

namespace ui {

// How often a window drains its mailbox from a timer of its own: at the
// display's pace while notifications keep coming, and now and then while
// none do, which also makes up for a wake-up the system refused.
inline constexpr std::chrono::milliseconds kDrainFramePeriod{16};
inline constexpr std::chrono::milliseconds kDrainIdlePeriod{250};

// Where the worker threads' notifications wait for the window's thread.
// The writer reports its queue length after every put and every take, far
// faster than a label can be redrawn; posted one by one they would fill the
// window's queue and, being taken before input, keep Stop's click from it.
// So the window's Deliver puts each notification here instead: a run of
// depths with nothing between them is one entry holding the latest and the
// highest seen, texts and failed writes keep their places, and the window
// is asked to drain with at most one wake-up outstanding. After a wake-up
// the window drains by timer (DrainTick) until a tick finds nothing, and
// only then may the next notification post a wake-up again: while
// notifications flow, the window's queue holds none of them, and the
// backlog label is set no more often than the window drains: about once a
// frame. (A Stop waiting for its run drains at its own pace; by then the
// board has stopped, and only the writer's last buffers are still to be
// reported.)
//
// A wake-up the system refuses (a full queue) leaves the entries here, and
// the next notification tries again; the window's idle timer drains them
// should none come.
//
// Deliver runs on the posting threads; everything else on the window's
// thread. Texts are owned from their arrival and freed on every path: when
// handled, when discarded, and with the mailbox.
class NotificationMailbox final : public platform::MessageSink {
 public:
  // Asks the window, from the posting thread, to call Drain on its own
  // thread soon; false when the system refused the post.
  using WakeUp = std::function<bool()>;

  explicit NotificationMailbox(WakeUp wakeUp);
  NotificationMailbox(const NotificationMailbox&) = delete;
  NotificationMailbox& operator=(const NotificationMailbox&) = delete;

  // platform::MessageSink: keeps a notification (any other message is
  // dropped) and wakes the window unless a wake-up is outstanding.
  void Deliver(const platform::Message& message) override EXCLUDES(mutex_);

  // Handles what is waiting, oldest first, one entry at a time, so that a
  // handler processing messages itself (a Stop waiting for its run) takes
  // the next ones in their order; a backlog label that would not change is
  // not set again. Returns the number of entries this call handled. For
  // the window's own message processing (ProcessMessages).
  std::size_t Drain(NotificationTarget& window) EXCLUDES(mutex_);

  // The window's wake-up has arrived: drains, and returns when the drain
  // timer is to tick next (kDrainFramePeriod). Until a tick finds nothing,
  // notifications post no wake-up.
  std::chrono::milliseconds WokenUp(NotificationTarget& window) EXCLUDES(mutex_);

  // The window's drain timer: drains, and returns when to tick next:
  // kDrainFramePeriod while notifications come, kDrainIdlePeriod once a tick
  // finds none (the next notification then wakes the window again).
  std::chrono::milliseconds DrainTick(NotificationTarget& window) EXCLUDES(mutex_);

  // Frees whatever is waiting, unhandled: the window is gone.
  void Discard() EXCLUDES(mutex_);

  // Entries waiting (a run of depths counts once).
  std::size_t Waiting() EXCLUDES(mutex_);

 private:
  struct Entry {
    std::uint32_t Msg = 0;
    // WM_QUEUEDEPTH: the latest depth and the highest since the entry began.
    std::intptr_t Latest = 0;
    std::intptr_t Highest = 0;
    // WM_LOGTEXT, WM_DEPTHTEXT: the adopted text.
    std::unique_ptr<std::string> Text;
  };

  std::optional<Entry> TakeOldest() EXCLUDES(mutex_);

  const WakeUp wakeUp_;
  platform::Mutex mutex_;
  std::deque<Entry> entries_ GUARDED_BY(mutex_);
  // A wake-up is on its way to the window.
  bool wakeUpPosted_ GUARDED_BY(mutex_) = false;
  // The window drains at the frame pace: no wake-up is needed.
  bool ticking_ GUARDED_BY(mutex_) = false;
  // The backlog label (window thread only).
  BacklogLabel backlogLabel_;
};

}  // namespace ui
