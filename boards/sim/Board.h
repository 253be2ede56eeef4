#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/BoardCompletion.h"
#include "platform/Overlapped.h"
#include "sim/PaceClock.h"
#include "sim/SampleGenerator.h"
#include "sim/SimControl.h"

namespace sim {

// A request queued by PIO_DMAPiongIn and not yet completed.
struct Request {
  std::uint64_t sequence;  // arrival order over all boards
  std::uint64_t ordinal;   // the board's request count since its reset, from 1
  void* buffer;
  std::uint32_t bytes;
  TOverlapped* overlapped;
  platform::CompletionSignal signal;  // the library's hold on its completion event
  // Set by stop, reset or CompleteOldest: the worker completes it so at once.
  std::optional<Completion> forced;
};

// One simulated board: its identity, registers, DMA and stream state, and
// its queue of requests.
struct Board {
  static constexpr double kDefaultRate = 100000.0;

  explicit Board(BoardInfo boardInfo) : info(std::move(boardInfo)) {}

  // Back to the state after power-up; the queue is left to the caller. The
  // clock's error (in pace) stays, as the tests' scripts do.
  void ClearState() {
    registers.clear();
    dmaStarted = false;
    range = 0;
    rate = kDefaultRate;
    streamPosition = 0;
    ordinal = 0;
    flowing = false;
    wordsInHead = 0;
  }

  std::uint32_t Register(std::uint32_t offset) const {
    const auto it = registers.find(offset);
    return it == registers.end() ? 0 : it->second;
  }

  BoardInfo info;
  std::unordered_map<std::uint32_t, std::uint32_t> registers;
  bool dmaStarted = false;
  std::uint32_t range = 0;
  double rate = kDefaultRate;
  std::uint64_t streamPosition = 0;
  std::uint64_t ordinal = 0;
  bool flowing = false;  // data flows, as last worked out by the simulator
  // Words written into the first pending request when the board stopped
  // sampling; that request reports them when the stop completes it.
  std::uint64_t wordsInHead = 0;
  PaceClock pace;
  SampleGenerator generator;
  std::deque<Request> pending;
};

}  // namespace sim
