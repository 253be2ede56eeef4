#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "format/Sample.h"

namespace recording {
class Recording;
}

namespace viewer {

// The recording shown is the reader's (src/recording).
using recording::Recording;

// Bit c of a mask of channels; unsigned throughout (a uint8_t shifted is an int).
constexpr bool HasChannel(std::uint8_t channels, unsigned c) { return ((static_cast<unsigned>(channels) >> c) & 1u) != 0; }

// What one channel holds within one pixel column.
struct ColumnExtent {
  std::int16_t Min = 0;
  std::int16_t Max = 0;
  bool Present = false;

  friend bool operator==(const ColumnExtent&, const ColumnExtent&) = default;
};

// Samples [First, Last) reduced to `Columns` pixel columns: per channel the
// least and greatest counts in each column, and the invalid words per
// column. Column j holds the samples w with (w - First) * Columns /
// (Last - First) == j.
struct DecimatedView {
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  unsigned Columns = 0;
  std::array<std::vector<ColumnExtent>, format::kChannels> Channels;
  std::vector<std::uint32_t> Invalid;
  // Per column: true when some of its samples are not indexed yet. Such a
  // column that holds none shows those of the nearest column that does.
  std::vector<bool> Loading;

  unsigned ColumnOf(std::uint64_t word) const {
    return static_cast<unsigned>((word - First) * Columns / (Last - First));
  }
};

// Reduces a span of the recording to screen columns. Blocks that fall into
// one column whole are taken from the index; only blocks that straddle a
// column border (or the span's ends) are decoded, so the cost follows the
// number of columns, not the number of samples. Blocks not indexed yet
// leave their columns marked as loading.
DecimatedView Decimate(const Recording& file, std::uint64_t first, std::uint64_t last, unsigned columns);

}  // namespace viewer
