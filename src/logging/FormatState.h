#pragma once

#include <cstdint>

#include "logging/OutputBlock.h"

namespace logging {

// What the conversion carries from one buffer to the next for a whole run:
// line numbers and channel checks run on across buffer boundaries.
// Used by the writer's thread only.
struct FormatState {
  // All Channels: number of the next row or INVALID line. Clear All: number
  // of the next word's line. Wraps in two's complement.
  std::int32_t LineNum = 0;
  // Channel of the previous word, and of the word two places back; -2 when
  // that word was invalid. Moved by Single Sample and Clear All only.
  std::int32_t PrevCh = -2;
  std::int32_t RefCh = -2;
  // (The pending All Channels row needs no place here: a row never spans
  // two buffers, so it is always empty between them.)

  // Where text blocks are built; reused for every buffer of the run.
  OutputBlock Block;
};

}  // namespace logging
