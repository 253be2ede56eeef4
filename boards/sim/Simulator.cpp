/*
 * Holds the state shared by the simulated boards and the control functions that tests call on it.
 * The control functions lock the one mutex, then read or change the single Simulator object.
 * Nothing here completes a request: a function marks it through its `forced` field and signals
 * `work_`, the worker thread finishes it, and callers that need the outcome wait on `changed_`.
 * Changes that affect whether or how fast words flow go through UpdateFlow, which keeps each
 * board's time base in step.
 */
#include "sim/Simulator.h"

#include <algorithm>
#include <utility>

#include "acquisition/BoardRegisters.h"

namespace sim {

Simulator& Simulator::Instance() {
  // Never destroyed: its worker thread runs until the process ends. A
  // library's static destructor runs while the process is leaving, when a
  // thread can no longer be joined everywhere (a DLL's would hang the exit
  // of every program that loads it).
  static Simulator* const instance = new Simulator();
  return *instance;
}

// The lock is there because ReplaceBoards requires the mutex. It is released before the worker
// starts, and the worker starts last so that it finds the boards in place.
Simulator::Simulator() {
  {
    const platform::MutexLock lock(mutex_);
    ReplaceBoards(DefaultBoards());
  }
  worker_ = std::jthread([this] { Run(); });
}

// Null for a negative or too large index. The caller gets shared ownership, so a board stays alive
// during a wait even if ReplaceBoards drops it from the list.
std::shared_ptr<Board> Simulator::Find(std::int64_t board) const {
  if (board < 0 || static_cast<std::uint64_t>(board) >= boards_.size()) return nullptr;
  return boards_[static_cast<std::size_t>(board)];
}

// Callers abort outstanding requests first, in the same hold of the mutex, so no queued request
// goes away with its board.
void Simulator::ReplaceBoards(std::vector<BoardInfo> boards) {
  boards_.clear();
  for (BoardInfo& info : boards) boards_.push_back(std::make_shared<Board>(std::move(info)));
}

// Acts on the change between the stored `flowing` and the new one. While data keeps flowing the
// time base is left alone, so a caller that wants a new one clears `flowing` before calling.
void Simulator::UpdateFlow(Board& board) {
  using namespace acquisition;
  // Both start bits are needed: a control word with only 0x10000 set masks to 0x10000, not
  // 0x30000, and nothing flows.
  const bool flowing = board.dmaStarted && (board.Register(REG_RUN_ENABLE) & RUN_ENABLE_START) != 0 &&
                       (board.Register(REG_ACQ_CONTROL) & ACQ_START_BITS) == ACQ_START_BITS &&
                       PacingFor(board.rate, paced_) != Pacing::NoData;
  const auto now = Clock::now();
  if (flowing && !board.flowing) {
    board.pace.Restart(now);
    board.wordsInHead = 0;
  }
  if (!flowing && board.flowing && !board.pending.empty() && PacingFor(board.rate, paced_) == Pacing::Paced) {
    // Sampling stops part-way through the request being filled: what it
    // received so far stays in its buffer.
    const std::uint64_t capacity = board.pending.front().bytes / sizeof(std::uint32_t);
    // Capped at what the buffer holds: a request of 30720 bytes has room for 7680 words, so 9000
    // sampled words count as 7680.
    board.wordsInHead = std::min(board.pace.SampledSinceDelivery(now, board.rate), capacity);
  }
  board.flowing = flowing;
  work_.Signal();
}

void Simulator::AbortPending(const std::shared_ptr<Board>& board) {
  if (board->pending.empty()) return;
  // Waiting releases the mutex, so other threads may queue more. The wait ends once the front of
  // the queue is newer than this request, even if the queue never empties.
  const std::uint64_t last = board->pending.back().sequence;
  for (Request& request : board->pending) request.forced = Completion::Aborted();
  work_.Signal();
  while (!board->pending.empty() && board->pending.front().sequence <= last) changed_.Wait();
}

void Simulator::AbortAll() {
  // Requests queued meanwhile by other threads are aborted too.
  while (outstanding_ > 0) {
    for (const auto& board : boards_) {
      for (Request& request : board->pending) request.forced = Completion::Aborted();
    }
    work_.Signal();
    // Waits outside the loop over `boards_`, because the list may be replaced while the mutex is
    // released.
    changed_.Wait();
  }
}

std::vector<BoardInfo> DefaultBoards() {
  return {{"SimDAQ 1608 (simulated)", 0x1608, 0}, {"SimDAQ 1616 (simulated)", 0x1616, 0}};
}

void Reset() {
  Simulator& sim = Simulator::Instance();
  platform::MutexLock lock(sim.mutex_);
  sim.AbortAll();
  sim.ReplaceBoards(DefaultBoards());
  sim.scripts_.Clear();
  sim.injections_.Clear();
  sim.record_.Clear();
  sim.record_.SetEnabled(true);
  sim.paced_ = true;
  sim.hold_ = false;
  sim.wordsDelivered_ = 0;
}

void SetBoards(std::vector<BoardInfo> boards) {
  Simulator& sim = Simulator::Instance();
  platform::MutexLock lock(sim.mutex_);
  sim.AbortAll();
  sim.ReplaceBoards(std::move(boards));
}

void SetPaced(bool paced) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  // Setting the mode already in force must not restart the time base of a running stream.
  if (paced == sim.paced_) return;
  sim.paced_ = paced;
  for (const auto& board : sim.boards_) {
    board->flowing = false;  // a new time base from now
    sim.UpdateFlow(*board);
  }
}

bool SetClockErrorPpm(std::int64_t board, double ppm) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  const auto found = sim.Find(board);
  if (!found || !found->pace.SetErrorPpm(ppm)) return false;
  // The words due so far were counted at the old speed.
  found->flowing = false;
  sim.UpdateFlow(*found);
  return true;
}

void HoldCompletions(bool hold) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.hold_ = hold;
  sim.work_.Signal();
}

bool CompleteOldest(Completion completion) {
  Simulator& sim = Simulator::Instance();
  platform::MutexLock lock(sim.mutex_);
  // Each queue's front is its oldest request, so comparing fronts is enough: with fronts 7 and 5,
  // the board holding 5 is chosen.
  std::shared_ptr<Board> oldest;
  for (const auto& board : sim.boards_) {
    if (!board->pending.empty() &&
        (!oldest || board->pending.front().sequence < oldest->pending.front().sequence)) {
      oldest = board;
    }
  }
  if (!oldest) return false;
  Request& request = oldest->pending.front();
  // A request already being aborted keeps that completion; the call still waits for it and returns
  // true.
  if (!request.forced) request.forced = completion;
  // Copied because `request` refers into the queue and dangles once the worker removes the entry.
  const std::uint64_t sequence = request.sequence;
  sim.work_.Signal();
  while (!oldest->pending.empty() && oldest->pending.front().sequence <= sequence) sim.changed_.Wait();
  return true;
}

void ScriptDeviceHandleStatus(std::uint32_t status) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.scripts_.deviceHandleStatus = status;
}

void ScriptDmaCommandStatus(std::uint8_t command, std::vector<std::uint32_t> statuses) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.scripts_.SetDmaCommandStatuses(command, std::move(statuses));
}

void ScriptQueueStatus(std::uint64_t requestOrdinal, std::uint32_t status) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.scripts_.SetQueueStatus(requestOrdinal, status);
}

void ScriptCompletion(std::uint64_t requestOrdinal, Completion completion) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.scripts_.SetCompletion(requestOrdinal, completion);
}

void SetSizeReadback(std::optional<std::uint32_t> value) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.scripts_.sizeReadback = value;
}

void InjectInvalidWord(std::uint64_t position, std::uint32_t word) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.injections_.AddInvalidWord(position, word);
}

void InjectChannelSlip(std::uint64_t position) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.injections_.AddChannelSlip(position);
}

std::vector<std::string> CallRecord() {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  // The copy is made before the lock is released, so later calls cannot alter what the caller
  // holds.
  return sim.record_.Entries();
}

std::uint64_t CallRecordDropped() {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  return sim.record_.Dropped();
}

void ClearCallRecord() {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.record_.Clear();
}

void SetRecording(bool on) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  sim.record_.SetEnabled(on);
}

std::uint64_t WordsDelivered() {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  return sim.wordsDelivered_;
}

std::uint64_t WordsSampled(std::int64_t board) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  const auto found = sim.Find(board);
  if (!found) return 0;
  std::uint64_t since = found->wordsInHead;
  if (found->flowing && PacingFor(found->rate, sim.paced_) == Pacing::Paced) {
    since = found->pace.SampledSinceDelivery(Simulator::Clock::now(), found->rate);
  }
  // Stops at the maximum instead of wrapping: SampledSinceDelivery can return UINT64_MAX, and
  // adding a position of 10 to that would give 9.
  return since > UINT64_MAX - found->streamPosition ? UINT64_MAX : found->streamPosition + since;
}

std::size_t OutstandingRequests() {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  return sim.outstanding_;
}

bool WaitForOutstanding(std::size_t count, std::chrono::milliseconds timeout) {
  Simulator& sim = Simulator::Instance();
  // Fixed once, so wake-ups for other changes do not lengthen the wait.
  const auto deadline = Simulator::Clock::now() + timeout;
  platform::MutexLock lock(sim.mutex_);
  while (sim.outstanding_ != count) {
    // The count is looked at again after a timeout, since it may have been reached just as the
    // deadline passed.
    if (!sim.changed_.WaitUntil(deadline) && sim.outstanding_ != count) return false;
  }
  return true;
}

bool DmaStarted(std::int64_t board) {
  Simulator& sim = Simulator::Instance();
  const platform::MutexLock lock(sim.mutex_);
  const auto found = sim.Find(board);
  return found && found->dmaStarted;
}

}  // namespace sim
