#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Mutex.h"
#include "sim/Board.h"
#include "sim/CallLog.h"
#include "sim/Injections.h"
#include "sim/Scripts.h"
#include "sim/SimControl.h"

namespace sim {

// The whole simulated library: the boards, what tests scripted, the call
// record and the worker thread that completes requests. One mutex guards
// it all; nothing sleeps while holding it (the worker waits on a condition
// variable, so callers get in at once). The board library's calls
// (Exports.cpp) and the control functions of SimControl.h (Simulator.cpp)
// work on its state directly.
class Simulator {
 public:
  using Clock = std::chrono::steady_clock;

  static Simulator& Instance();
  ~Simulator() = delete;  // never destroyed: see Instance()

  // The boards and what they hold are only touched with mutex_ held.
  std::shared_ptr<Board> Find(std::int64_t board) const REQUIRES(mutex_);
  void ReplaceBoards(std::vector<BoardInfo> boards) REQUIRES(mutex_);
  // Works out whether data flows after a change to the board's registers,
  // DMA, rate or the pacing mode; the time base restarts when it starts.
  void UpdateFlow(Board& board) REQUIRES(mutex_);
  // Has the worker complete every request queued on the board so far with
  // 995 and waits until it has.
  void AbortPending(const std::shared_ptr<Board>& board) REQUIRES(mutex_);
  // The same for every board, until none is outstanding.
  void AbortAll() REQUIRES(mutex_);

  mutable platform::Mutex mutex_;
  platform::CondVar work_{mutex_};     // wakes the worker
  platform::CondVar changed_{mutex_};  // a request was queued or completed
  std::vector<std::shared_ptr<Board>> boards_ GUARDED_BY(mutex_);
  Scripts scripts_ GUARDED_BY(mutex_);
  Injections injections_ GUARDED_BY(mutex_);
  CallLog record_ GUARDED_BY(mutex_){kCallRecordCapacity};
  bool paced_ GUARDED_BY(mutex_) = true;
  bool hold_ GUARDED_BY(mutex_) = false;
  std::uint64_t nextSequence_ GUARDED_BY(mutex_) = 0;
  std::uint64_t wordsDelivered_ GUARDED_BY(mutex_) = 0;
  std::size_t outstanding_ GUARDED_BY(mutex_) = 0;

 private:
  Simulator();

  // The worker thread (Worker.cpp).
  void Run() EXCLUDES(mutex_);
  // Completes what is due on the board; lowers `wakeAt` to its next deadline.
  bool Serve(Board& board, Clock::time_point now, Clock::time_point& wakeAt) REQUIRES(mutex_);
  void Complete(Board& board, const Request& request, const Completion& completion) REQUIRES(mutex_);

  std::jthread worker_;  // last: starts once everything it uses exists
};

}  // namespace sim
