#pragma once

#include <cstdint>
#include <span>

#include "logging/FormatState.h"

namespace logging {

// Converts one buffer of little-endian sample words (size / 4 whole words,
// in acquisition order) into the bytes that `logFormat` appends to the log
// file, updating `state`. Returns:
//  - lfRaw: `buffer` itself, unchanged (no copy);
//  - text formats: a view into `state.Block`, valid until the next call;
//  - lfNone and codes above lfClearAll: an empty block (nothing to write).
std::span<const std::uint8_t> FormatBuffer(FormatState& state, std::uint8_t logFormat,
                                           std::span<const std::uint8_t> buffer);

}  // namespace logging
