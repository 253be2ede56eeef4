/*
 * Completes the simulated boards' queued requests from a loop that never returns. Each pass serves
 * every board under the mutex, signals waiters if anything completed, then sleeps until the
 * earliest due time, the next cancel poll or a signal. Serving first sweeps out forced and
 * cancelled requests, then takes the rest strictly from the head. Both paths end in one routine
 * that writes the samples, advances the board's stream and reports the result.
 */
#include <algorithm>
#include <utility>

#include "acquisition/BoardRegisters.h"
#include "platform/BoardCompletion.h"
#include "platform/StatusCodes.h"
#include "sim/Simulator.h"

namespace sim {
namespace {

// How soon a cancelled request completes at the latest: the program sets
// the flag without telling the library, so the worker looks for it.
constexpr auto kCancelPoll = std::chrono::milliseconds(2);

}  // namespace

void Simulator::Run() {
  platform::MutexLock lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    auto wakeAt = Clock::time_point::max();
    bool completed = false;
    // Serve stands left of the || so that a completion on one board does not short-circuit the
    // boards after it.
    for (const auto& board : boards_) completed = Serve(*board, now, wakeAt) || completed;
    if (completed) changed_.SignalAll();
    if (outstanding_ > 0) wakeAt = std::min(wakeAt, now + kCancelPoll);
    if (wakeAt == Clock::time_point::max()) {
      work_.Wait();
    } else {
      work_.WaitUntil(wakeAt);
    }
  }
}

bool Simulator::Serve(Board& board, Clock::time_point now, Clock::time_point& wakeAt) {
  bool completed = false;
  // Forced and cancelled requests go first, wherever they are in the queue.
  for (auto it = board.pending.begin(); it != board.pending.end();) {
    if (it->forced || platform::IsCancelRequested(it->overlapped)) {
      Complete(board, *it, it->forced.value_or(Completion::Aborted()));
      it = board.pending.erase(it);
      completed = true;
    } else {
      ++it;
    }
  }
  // The sweep above runs even for a stopped or held board; only normal completions wait here.
  if (!board.flowing || hold_) return completed;
  const bool paced = PacingFor(board.rate, paced_) == Pacing::Paced;
  while (!board.pending.empty()) {
    const Request& head = board.pending.front();
    const std::optional<Completion> scripted = scripts_.FindCompletion(head.ordinal);
    const Completion completion = scripted.value_or(Completion::Filled());
    if (completion.Fill && paced) {
      const auto due = board.pace.DueAfter(head.bytes / sizeof(std::uint32_t), board.rate);
      if (due > now) {
        wakeAt = std::min(wakeAt, due);
        // Later requests wait behind a head that is not due, which keeps the stream in queue
        // order.
        break;
      }
    }
    // Erased only now: a head that was not due must find its script again on the next pass.
    if (scripted) scripts_.EraseCompletion(head.ordinal);
    // Complete compares the request's address with the queue's front, so the pop has to follow it.
    Complete(board, head, completion);
    board.pending.pop_front();
    completed = true;
  }
  return completed;
}

void Simulator::Complete(Board& board, const Request& request, const Completion& completion) {
  std::uint32_t bytes = 0;
  std::size_t words = 0;
  if (completion.Fill) {
    words = request.bytes / sizeof(std::uint32_t);
  } else if (completion.Status == platform::kStatusAborted && !board.pending.empty() &&
             &request == &board.pending.front()) {
    // A request cut short by a stop reports the words it had received.
    words = static_cast<std::size_t>(std::exchange(board.wordsInHead, 0));
  }
  if (words > 0) {
    board.generator.Configure(SampleGenerator::ChannelsFor(board.Register(acquisition::REG_ACQ_CONTROL)),
                              board.range & 0xFu);
    board.generator.Fill(board.streamPosition, request.buffer, words);
    // Uses the position Fill started from, so it must precede the advance below.
    injections_.Apply(board.generator, board.streamPosition, request.buffer, words);
    board.streamPosition += words;
    if (board.flowing) board.pace.Advance(words);
    wordsDelivered_ += words;
    // Whole words only: a filled request of 4098 bytes gets 1024 words and reports 4096.
    bytes = static_cast<std::uint32_t>(words * sizeof(std::uint32_t));
  }
  platform::CompleteOverlapped(request.overlapped, request.signal, completion.Result != 0, completion.Status, bytes);
  if (&request == &board.pending.front()) board.wordsInHead = 0;
  --outstanding_;
}

}  // namespace sim
