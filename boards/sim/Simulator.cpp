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

Simulator::Simulator() {
  {
    const platform::MutexLock lock(mutex_);
    ReplaceBoards(DefaultBoards());
  }
  worker_ = std::jthread([this] { Run(); });
}

Simulator::~Simulator() {
  {
    const platform::MutexLock lock(mutex_);
    quit_ = true;
  }
  work_.SignalAll();
}

std::shared_ptr<Board> Simulator::Find(std::int64_t board) const {
  if (board < 0 || static_cast<std::uint64_t>(board) >= boards_.size()) return nullptr;
  return boards_[static_cast<std::size_t>(board)];
}

void Simulator::ReplaceBoards(std::vector<BoardInfo> boards) {
  boards_.clear();
  for (BoardInfo& info : boards) boards_.push_back(std::make_shared<Board>(std::move(info)));
}

void Simulator::UpdateFlow(Board& board) {
  using namespace acquisition;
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
    board.wordsInHead = std::min(board.pace.SampledSinceDelivery(now, board.rate), capacity);
  }
  board.flowing = flowing;
  work_.Signal();
}

void Simulator::AbortPending(const std::shared_ptr<Board>& board) {
  if (board->pending.empty()) return;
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
    changed_.Wait();
  }
}

void Simulator::Reset() {
  platform::MutexLock lock(mutex_);
  AbortAll();
  ReplaceBoards(DefaultBoards());
  scripts_.Clear();
  injections_.Clear();
  record_.Clear();
  record_.SetEnabled(true);
  paced_ = true;
  hold_ = false;
  wordsDelivered_ = 0;
}

void Simulator::SetBoards(std::vector<BoardInfo> boards) {
  platform::MutexLock lock(mutex_);
  AbortAll();
  ReplaceBoards(std::move(boards));
}

void Simulator::SetPaced(bool paced) {
  const platform::MutexLock lock(mutex_);
  if (paced == paced_) return;
  paced_ = paced;
  for (const auto& board : boards_) {
    board->flowing = false;  // a new time base from now
    UpdateFlow(*board);
  }
}

void Simulator::HoldCompletions(bool hold) {
  const platform::MutexLock lock(mutex_);
  hold_ = hold;
  work_.Signal();
}

bool Simulator::CompleteOldest(Completion completion) {
  platform::MutexLock lock(mutex_);
  std::shared_ptr<Board> oldest;
  for (const auto& board : boards_) {
    if (!board->pending.empty() &&
        (!oldest || board->pending.front().sequence < oldest->pending.front().sequence)) {
      oldest = board;
    }
  }
  if (!oldest) return false;
  Request& request = oldest->pending.front();
  if (!request.forced) request.forced = completion;
  const std::uint64_t sequence = request.sequence;
  work_.Signal();
  while (!oldest->pending.empty() && oldest->pending.front().sequence <= sequence) changed_.Wait();
  return true;
}

void Simulator::ScriptDeviceHandleStatus(std::uint32_t status) {
  const platform::MutexLock lock(mutex_);
  scripts_.deviceHandleStatus = status;
}

void Simulator::ScriptDmaCommandStatus(std::uint8_t command, std::vector<std::uint32_t> statuses) {
  const platform::MutexLock lock(mutex_);
  scripts_.SetDmaCommandStatuses(command, std::move(statuses));
}

void Simulator::ScriptQueueStatus(std::uint64_t ordinal, std::uint32_t status) {
  const platform::MutexLock lock(mutex_);
  scripts_.SetQueueStatus(ordinal, status);
}

void Simulator::ScriptCompletion(std::uint64_t ordinal, Completion completion) {
  const platform::MutexLock lock(mutex_);
  scripts_.SetCompletion(ordinal, completion);
}

void Simulator::SetSizeReadback(std::optional<std::uint32_t> value) {
  const platform::MutexLock lock(mutex_);
  scripts_.sizeReadback = value;
}

void Simulator::InjectInvalidWord(std::uint64_t position, std::uint32_t word) {
  const platform::MutexLock lock(mutex_);
  injections_.AddInvalidWord(position, word);
}

void Simulator::InjectChannelSlip(std::uint64_t position) {
  const platform::MutexLock lock(mutex_);
  injections_.AddChannelSlip(position);
}

std::vector<std::string> Simulator::CallRecordEntries() {
  const platform::MutexLock lock(mutex_);
  return record_.Entries();
}

std::uint64_t Simulator::CallRecordDropped() {
  const platform::MutexLock lock(mutex_);
  return record_.Dropped();
}

void Simulator::ClearCallRecord() {
  const platform::MutexLock lock(mutex_);
  record_.Clear();
}

void Simulator::SetRecording(bool on) {
  const platform::MutexLock lock(mutex_);
  record_.SetEnabled(on);
}

std::uint64_t Simulator::WordsDelivered() {
  const platform::MutexLock lock(mutex_);
  return wordsDelivered_;
}

std::uint64_t Simulator::WordsSampled(std::int64_t board) {
  const platform::MutexLock lock(mutex_);
  const auto found = Find(board);
  if (!found) return 0;
  std::uint64_t since = found->wordsInHead;
  if (found->flowing && PacingFor(found->rate, paced_) == Pacing::Paced) {
    since = found->pace.SampledSinceDelivery(Clock::now(), found->rate);
  }
  return since > UINT64_MAX - found->streamPosition ? UINT64_MAX : found->streamPosition + since;
}

std::size_t Simulator::OutstandingRequests() {
  const platform::MutexLock lock(mutex_);
  return outstanding_;
}

bool Simulator::WaitForOutstanding(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  platform::MutexLock lock(mutex_);
  while (outstanding_ != count) {
    if (!changed_.WaitUntil(deadline) && outstanding_ != count) return false;
  }
  return true;
}

bool Simulator::DmaStarted(std::int64_t board) {
  const platform::MutexLock lock(mutex_);
  const auto found = Find(board);
  return found && found->dmaStarted;
}

}  // namespace sim
