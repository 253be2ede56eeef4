#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "logging/DiskFigures.h"
#include "logging/SyncThread.h"

namespace logging {

// What the run log and the backlog label say about the disk (TDiskWatch
// says when). Figures at risk are rounded up, times taken to the nearest
// tenth; no locale.

// A time at risk in tenths of a second, rounded up as the lines give it.
std::uint64_t TenthsUp(std::chrono::steady_clock::duration d);

// The disk has fallen behind during the run.
std::string SlowDiskLine(const TDiskFigures& figures, const TSyncThread::State& file,
                         std::chrono::steady_clock::time_point now);

// The run's end has waited on the disk, and the backlog label meanwhile.
std::string EndWaitLine(const TDiskFigures& figures, const TSyncThread::State& file,
                        std::chrono::steady_clock::time_point now);
std::string EndWaitLabel(const TDiskFigures& figures);

// Durability was waived while buffers were still to be written.
std::string ClosingWaitsLine(const TDiskFigures& figures, const TSyncThread::State& file,
                             std::chrono::steady_clock::time_point now);

// The end's wait has ended, after `waited`, `notDurable` bytes of the file
// not on the disk.
std::string EndWaitEndedLine(TSyncThread::End end, std::chrono::steady_clock::duration waited,
                             std::uint64_t notDurable);

}  // namespace logging
