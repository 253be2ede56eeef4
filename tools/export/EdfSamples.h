#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace logconvert {

// One EDF+ data record's signals, as the file holds them: each channel's
// `samples` 16-bit little-endian samples in turn, from `bytes`.
struct EdfSignals {
  std::uint8_t* Bytes = nullptr;
  unsigned Channels = 0;  // 1 to 8
  std::size_t Samples = 0;
};

// Places scans `counts` (row-major: cell c of scan i at [i * Channels + c])
// as samples `at` on of each signal: the grid's rows turned into the
// record's columns, with no branch or call a sample.
void PlaceScans(std::span<const std::int16_t> counts, const EdfSignals& signals, std::size_t at);

}  // namespace logconvert
