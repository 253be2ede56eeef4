#pragma once

// Locale-free, table- and SWAR-based number to text for the formatters' hot
// path. Every Put* may store up to 8 bytes past the text it returns the end
// of, so the destination needs OutputBlock::kSlack bytes of room.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logging::digits {

static_assert(std::endian::native == std::endian::little,
              "the digit packing below assumes a little-endian host");

inline void Store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

constexpr std::uint64_t kAsciiZeros = 0x3030303030303030ULL;

// Two upper-case hex digits per byte value, first digit in the low byte.
struct HexPairTable {
  std::uint16_t Pair[256];
  constexpr HexPairTable() : Pair() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned b = 0; b < 256; ++b) {
      Pair[b] = static_cast<std::uint16_t>(kDigits[b >> 4] | kDigits[b & 15] << 8);
    }
  }
};
inline constexpr HexPairTable kHexPairs;

// The 4 upper-case hex digits of `x` < 65536, first digit in the lowest byte.
inline std::uint32_t Hex4(std::uint32_t x) {
  return kHexPairs.Pair[(x >> 8) & 0xFF] | static_cast<std::uint32_t>(kHexPairs.Pair[x & 0xFF]) << 16;
}

#if defined(__SSE2__)
// The 8 upper-case hex digits of `x` in the low 8 bytes of a vector whose
// high 8 bytes are zero.
inline __m128i Hex8Vector(std::uint32_t x) {
  // Nibbles to bytes, most significant first, then 0-9 / A-F in one go.
  const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(__builtin_bswap32(x)));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i nibbles =
      _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low4), _mm_and_si128(bytes, low4));
  const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8(7));
  return _mm_move_epi64(_mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters));
}
#endif

// The 8 upper-case hex digits of `x`, first digit in the lowest byte.
inline std::uint64_t Hex8(std::uint32_t x) {
#if defined(__SSE2__) && defined(__x86_64__)
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(Hex8Vector(x)));
#elif defined(__SSE2__)
  // 32-bit: no 64-bit register to move the digits into, so through memory.
  std::uint64_t digits;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&digits), Hex8Vector(x));
  return digits;
#else
  return Hex4(x >> 16) | static_cast<std::uint64_t>(Hex4(x & 0xFFFF)) << 32;
#endif
}

// How many hex digits `x` has without leading zeros (at least one).
inline unsigned HexDigitCount(std::uint32_t x) {
  return static_cast<unsigned>(32 - std::countl_zero(x | 1u) + 3) / 4;
}

// `x` in upper-case hex without leading zeros, at least one digit.
inline std::uint8_t* PutHex(std::uint8_t* p, std::uint32_t x) {
  const unsigned count = HexDigitCount(x);
  Store8(p, Hex8(x) >> (8 * (8 - count)));
  return p + count;
}

// The 8 decimal digit values (0-9) of `u` < 100000000, zero-padded, first
// digit in the lowest byte.
inline std::uint64_t Dec8(std::uint32_t u) {
  std::uint64_t x = (u / 10000) | (static_cast<std::uint64_t>(u % 10000) << 32);
  // Split each 32-bit lane into /100 and %100 16-bit lanes, then each of
  // those into /10 and %10 byte lanes; the multipliers divide exactly here.
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  return tens | ((x - tens * 10) << 8);
}

// `u` < 100000000 in decimal without leading zeros, at least one digit.
inline std::uint8_t* PutDecSmall(std::uint8_t* p, std::uint32_t u) {
  const std::uint64_t d = Dec8(u);
  const int zeros = d == 0 ? 7 : std::countr_zero(d) / 8;
  Store8(p, (d >> (8 * zeros)) + kAsciiZeros);
  return p + (8 - zeros);
}

// `u` in decimal without leading zeros.
inline std::uint8_t* PutDec(std::uint8_t* p, std::uint32_t u) {
  if (u < 100000000u) return PutDecSmall(p, u);
  p = PutDecSmall(p, u / 100000000u);
  Store8(p, Dec8(u % 100000000u) + kAsciiZeros);
  return p + 8;
}

// `v` in decimal with a leading '-' when negative.
inline std::uint8_t* PutSigned(std::uint8_t* p, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0u - u;
  }
  return PutDec(p, u);
}

}  // namespace logging::digits
