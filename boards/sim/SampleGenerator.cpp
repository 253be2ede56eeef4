/*
 * Builds one repeating period of tagged sine samples and answers for any stream position by taking
 * it modulo the period's length. The period must not be empty when Fill or WordAt runs, which the
 * constructor ensures by calling Configure. A new channel count changes the period's length, and
 * so which word a given position maps to.
 */
#include "sim/SampleGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sim {
namespace {

constexpr unsigned kMaxChannels = 8;
constexpr double kAmplitude = 0.75 * 32767.0;

using Waveforms = std::array<std::array<std::int16_t, SampleGenerator::kScans>, kMaxChannels>;

// Channel c runs c + 1 sine cycles per period, so a plot tells them apart.
const Waveforms& ChannelWaveforms() {
  // Computed on first use and then shared by every generator; initialization of a local static is
  // thread-safe.
  static const Waveforms waveforms = [] {
    Waveforms w{};
    for (unsigned c = 0; c < kMaxChannels; ++c) {
      for (std::size_t s = 0; s < SampleGenerator::kScans; ++s) {
        const double phase = 2.0 * std::numbers::pi * (c + 1) * static_cast<double>(s) /
                             static_cast<double>(SampleGenerator::kScans);
        w[c][s] = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(phase)));
      }
    }
    return w;
  }();
  return waveforms;
}

}  // namespace

unsigned SampleGenerator::ChannelsFor(std::uint32_t acquisitionControl) {
  const bool singleEnded = (acquisitionControl & 0x800u) != 0;
  // 0x3800 has bit 11 set and 3 in bits 12 to 14, giving 4 channels; 0x2000 has bit 11 clear and 1
  // in bits 13 and 14, giving 2.
  return singleEnded ? ((acquisitionControl >> 12) & 7u) + 1 : ((acquisitionControl >> 13) & 3u) + 1;
}

void SampleGenerator::Configure(unsigned channels, unsigned gain) {
  channels = std::clamp(channels, 1u, kMaxChannels);
  gain &= 0xFu;
  if (channels == channels_ && gain == gain_ && !period_.empty()) return;
  channels_ = channels;
  gain_ = gain;
  const Waveforms& waveforms = ChannelWaveforms();
  period_.resize(kScans * channels);
  std::size_t i = 0;
  for (std::size_t s = 0; s < kScans; ++s) {
    for (unsigned c = 0; c < channels; ++c) {
      // Going through uint16_t keeps a negative sample's sign extension out of the gain and
      // channel bits: -1 becomes 0xFFFF.
      const auto counts = static_cast<std::uint16_t>(waveforms[c][s]);
      period_[i++] = (std::uint32_t{c} << 20) | (std::uint32_t{gain} << 16) | counts;
    }
  }
}

void SampleGenerator::Fill(std::uint64_t position, void* out, std::size_t count) const {
  auto* dest = static_cast<unsigned char*>(out);
  std::size_t index = static_cast<std::size_t>(position % period_.size());
  while (count > 0) {
    // With one channel, position 4090 and count 10 copy 6 words up to the end of the period, then
    // 4 from index 0.
    const std::size_t n = std::min(count, period_.size() - index);
    std::memcpy(dest, period_.data() + index, n * sizeof(std::uint32_t));
    dest += n * sizeof(std::uint32_t);
    count -= n;
    index = 0;
  }
}

std::uint32_t SampleGenerator::WordAt(std::uint64_t position) const {
  return period_[static_cast<std::size_t>(position % period_.size())];
}

}  // namespace sim
