#include "export/EdfSamples.h"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace logconvert {

namespace {

// The channel count a constant, so that the compiler unrolls each row and
// keeps the signals' places in registers.
template <unsigned kChannels>
void PlaceEach(std::span<const std::int16_t> counts, const EdfSignals& signals, std::size_t at) {
  std::array<std::uint8_t*, kChannels> out;
  for (unsigned c = 0; c < kChannels; ++c) out[c] = signals.Bytes + (c * signals.Samples + at) * 2;
  const std::size_t scans = counts.size() / kChannels;
  const std::int16_t* row = counts.data();
  for (std::size_t i = 0; i < scans; ++i, row += kChannels) {
    for (unsigned c = 0; c < kChannels; ++c) {
      if constexpr (std::endian::native == std::endian::little) {
        // The sample's bytes as the file holds them: one 16-bit store.
        std::memcpy(out[c] + 2 * i, row + c, 2);
      } else {
        const auto bits = static_cast<std::uint16_t>(row[c]);
        out[c][2 * i] = static_cast<std::uint8_t>(bits & 0xFF);
        out[c][2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
      }
    }
  }
}

using Placer = void (*)(std::span<const std::int16_t>, const EdfSignals&, std::size_t);
constexpr std::array<Placer, 8> kPlacers = {PlaceEach<1>, PlaceEach<2>, PlaceEach<3>, PlaceEach<4>,
                                            PlaceEach<5>, PlaceEach<6>, PlaceEach<7>, PlaceEach<8>};

}  // namespace

void PlaceScans(std::span<const std::int16_t> counts, const EdfSignals& signals, std::size_t at) {
  if (signals.Channels < 1 || signals.Channels > kPlacers.size()) throw std::logic_error("EDF+ signals: 1 to 8 channels");
  kPlacers[signals.Channels - 1](counts, signals, at);
}

}  // namespace logconvert
