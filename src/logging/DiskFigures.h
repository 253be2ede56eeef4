#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "logging/SyncThread.h"

namespace logging {

// What the writer has received and not yet written to the file, at one
// moment, with the run's pace and its file's growth so far.
struct TUnwritten {
  using Clock = std::chrono::steady_clock;

  std::size_t Queued = 0;           // buffers in the queue
  std::size_t InHand = 0;           // taken from it, not yet being written
  std::uint64_t SampleBytes = 0;    // the sample bytes of those
  Clock::time_point OldestArrived;  // when the oldest of them reached the writer
  // Buffers received in the run, since the file was opened and the last at.
  std::uint64_t Received = 0;
  Clock::time_point Opened;
  Clock::time_point LastArrived;
  // What the buffers converted so far took in the file, for those still
  // to convert: their sample bytes, and the file's bytes they became.
  std::uint64_t ConvertedSampleBytes = 0;
  std::uint64_t ConvertedFileBytes = 0;
};

// The figures the run log and the backlog label give about the disk, from
// what the writer holds and what the file's side holds at one moment.
struct TDiskFigures {
  using Clock = std::chrono::steady_clock;

  // Bytes of the log file not on the disk: written and not yet durable, and
  // (estimated at the run's rate of conversion so far) what the buffers
  // still to write will add.
  std::uint64_t NotDurableBytes = 0;
  // Buffers not yet written to the system: queued, in hand, being written.
  std::size_t BuffersToWrite = 0;
  // What a power cut would take now: the time since the oldest byte not
  // yet durable reached the writer.
  Clock::duration Exposure{};
  // How long the disk has held back the oldest thing it holds: a byte
  // appended and not yet durable, or the append in progress.
  Clock::duration DiskLag{};
  // The longer of the append and the sync in progress.
  Clock::duration Hold{};
  // What a cut would take at most should the disk not catch up before the
  // backlog halts the run: the exposure now, and the buffers the queue can
  // still take before the halt at the run's pace so far.
  Clock::duration ExposureByTheHalt{};
};

TDiskFigures FiguresOf(const TUnwritten& writer, const TSyncThread::State& file, TUnwritten::Clock::time_point now);

}  // namespace logging
