#pragma once

#include <cstdint>

namespace format {

// One 32-bit little-endian sample word as the board delivers it:
// bit 31 invalid flag, bits 24-31 top byte, bits 20-22 channel,
// bits 16-19 gain, bits 0-15 signed counts. Bit 23 is not decoded.
namespace SampleWord {

constexpr bool IsInvalid(std::uint32_t word) { return (word >> 31) != 0; }
constexpr unsigned Channel(std::uint32_t word) { return (word >> 20) & 0x7u; }
constexpr unsigned Gain(std::uint32_t word) { return (word >> 16) & 0xFu; }
constexpr unsigned TopByte(std::uint32_t word) { return word >> 24; }
constexpr std::int16_t Counts(std::uint32_t word) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word & 0xFFFFu));
}
// What an invalid word carries besides its flag.
constexpr std::uint32_t InvalidPayload(std::uint32_t word) { return word & 0x7FFFFFFFu; }

}  // namespace SampleWord
}  // namespace format
