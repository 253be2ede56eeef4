#pragma once

#include <array>
#include <cstdint>

#include "format/Sample.h"

namespace recording {

class Recording;

// One channel's samples over a span, in counts.
struct SpanFigures {
  std::uint64_t Count = 0;
  std::int16_t Min = 0;
  std::int16_t Max = 0;
  double Mean = 0;
  double Rms = 0;
};
struct SpanStatistics {
  std::array<SpanFigures, format::kChannels> Channels{};
  // Samples of the span not read yet (a Raw block the worker has still to
  // read, or past IndexedWords()), and so not in the figures.
  std::uint64_t Unread = 0;
};

// Per channel, the samples [first, last) of `recording` that are indexed.
// Runs on the recording's owner's thread, as every read of it does.
SpanStatistics StatisticsOf(const Recording& recording, std::uint64_t first, std::uint64_t last);

}  // namespace recording
