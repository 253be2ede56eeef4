#pragma once

#include <cstdint>

#include "format/LogFormat.h"

namespace logging {

// The values of one run. The Go command fills the process-wide copy; each
// worker thread keeps its own copy, taken when it is created, so a later Go
// never changes what a running (or stranded) run reads.
struct TRunSettings {
  std::int64_t BoardIndex = -1;       // passed first to every board library call
  std::uint32_t DMADataSize = 0;      // bytes per DMA buffer
  std::uint8_t LogFormat = format::lfNone;
  std::uint32_t AcqControlWord = 0;   // the board's acquisition control word
};

}  // namespace logging
