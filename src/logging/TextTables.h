#pragma once

// Precomputed text for the fields whose value sets are small enough to
// table: the formatters' hot loops then cost one load and one store per
// field. Built once per process on first use; read-only afterwards, so any
// thread may use them.

#include <array>
#include <cstdint>

namespace logging::tables {

// A field's text packed for an 8-byte store: up to 7 bytes of text from the
// lowest byte up, and its length in the highest byte. Storing all 8 bytes
// and advancing by Length() leaves the byte after the text to be
// overwritten by the next field.
using PackedText = std::uint64_t;

constexpr unsigned Length(PackedText text) { return static_cast<unsigned>(text >> 56); }

// "," followed by the signed decimal counts, for all 65536 counts values,
// indexed by the word's low 16 bits.
const std::array<PackedText, 65536>& CommaCounts();

// The Single Sample field pair gain "," "\"" top byte "\"" (6 or 7 bytes),
// indexed by GainTopIndex(word), for valid words (top byte 00 to 7F).
const std::array<PackedText, 2048>& GainAndTopByte();

constexpr unsigned GainTopIndex(std::uint32_t word) {
  return ((word >> 20) & 0x7F0u) | ((word >> 16) & 0xFu);
}

}  // namespace logging::tables
