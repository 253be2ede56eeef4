#include "recording/RawWordSums.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <numeric>

#include "format/Sample.h"
#include "format/SampleWord.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace recording {

namespace {

namespace SampleWord = format::SampleWord;

constexpr unsigned kInvalidSlot = format::kChannels;

// Lowest and highest counts per channel, with their sum and the sum of
// their squares; slot 8 for the invalid words, of which only the number
// counts.
struct Sums {
  std::array<std::int32_t, kInvalidSlot + 1> Low;
  std::array<std::int32_t, kInvalidSlot + 1> High;
  std::array<std::uint32_t, kInvalidSlot + 1> Seen{};
  std::array<std::int64_t, kInvalidSlot + 1> Total{};
  std::array<std::uint64_t, kInvalidSlot + 1> Squares{};

  Sums() {
    Low.fill(INT32_MAX);
    High.fill(INT32_MIN);
  }
  void Take(unsigned slot, std::int32_t low, std::int32_t high, std::uint32_t words, std::int64_t total,
            std::uint64_t squares) {
    Low[slot] = std::min(Low[slot], low);
    High[slot] = std::max(High[slot], high);
    Seen[slot] += words;
    Total[slot] += total;
    Squares[slot] += squares;
  }
};

// Any words: each goes to its slot without a branch.
void SumAnyWords(const std::uint8_t* bytes, std::size_t count, Sums& sums) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t word = format::WordAt(bytes + 4 * i);
    const unsigned slot = SampleWord::IsInvalid(word) ? kInvalidSlot : SampleWord::Channel(word);
    const std::int32_t counts = SampleWord::Counts(word);
    sums.Take(slot, counts, counts, 1, counts, static_cast<std::uint64_t>(counts * counts));
  }
}

// Sixteen bytes as GCC's vector types see them (SSE2 registers on x86):
// four words, or the eight 16-bit halves of four little-endian words, the
// counts at the even ones. Never passed by value: where the target has no
// SSE, that would change the calling convention.
using Halves = std::int16_t __attribute__((vector_size(16)));
using Quad = std::uint32_t __attribute__((vector_size(16)));
using SignedQuad = std::int32_t __attribute__((vector_size(16)));

void AsHalves(const Quad& quad, Halves& halves) { std::memcpy(&halves, &quad, sizeof halves); }

// Each word's counts (the even halves of `counts`) sign-extended, and
// their squares. SSE2's multiply-add of halves gives both at once, where
// a product of 32-bit lanes takes several steps without SSE4.1.
void CountsAndSquares(const Halves& counts, SignedQuad& value, Quad& square) {
#if defined(__SSE2__)
  const Halves even = counts & Halves{-1, 0, -1, 0, -1, 0, -1, 0};
  const auto halves = std::bit_cast<__m128i>(counts);
  value = std::bit_cast<SignedQuad>(_mm_madd_epi16(halves, _mm_set1_epi32(1)));
  square = std::bit_cast<Quad>(_mm_madd_epi16(halves, std::bit_cast<__m128i>(even)));
#else
  value = std::bit_cast<SignedQuad>(counts) << 16 >> 16;
  square = std::bit_cast<Quad>(value * value);
#endif
}


constexpr std::uint32_t kChannelBits = 0x00700000u;

// SumScannedWords for a stretch of kQuads quads: a constant, so that the
// lowest and highest of every place stay in registers.
template <unsigned kQuads>
std::size_t SumStretches(const std::uint8_t* bytes, std::size_t count, Sums& sums) {
  constexpr unsigned stretch = 4 * kQuads;
  const Halves highest = {INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX};
  const Halves lowest = {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN};
  const Quad checked = {kChannelBits, kChannelBits, kChannelBits, kChannelBits};
  std::array<Halves, kQuads> low;
  std::array<Halves, kQuads> high;
  // Invalid words per place: the valid ones are the rest of the stretches.
  std::array<Quad, kQuads> invalid{};
  // Per place the sum of the counts and of their squares. Three squares of
  // 16-bit counts fit a 32-bit lane, so they are added up three stretches
  // at a time and then into their high and low 16 bits, which hold 2^16
  // of them: a run summed at once gives a place fewer words (kMostAtOnce).
  std::array<SignedQuad, kQuads> total{};
  std::array<Quad, kQuads> squares{};
  std::array<Quad, kQuads> squaresHigh{};
  std::array<Quad, kQuads> squaresLow{};
  const auto spreadSquares = [&] {
    for (unsigned q = 0; q < kQuads; ++q) {
      squaresHigh[q] += squares[q] >> 16;
      squaresLow[q] += squares[q] & 0xFFFFu;
      squares[q] = Quad{0, 0, 0, 0};
    }
  };
  unsigned unspread = 0;
  low.fill(highest);
  high.fill(lowest);
  // A stretch whose words differ from the one before in channel ends the
  // run before it.
  std::size_t at = 0;
  for (; at + stretch <= count; at += stretch) {
    if (at > 0) {
      Quad astray = {0, 0, 0, 0};
      for (unsigned q = 0; q < kQuads; ++q) {
        Quad words;
        Quad before;
        std::memcpy(&words, bytes + 4 * (at + 4 * q), sizeof words);
        std::memcpy(&before, bytes + 4 * (at + 4 * q - stretch), sizeof before);
        astray |= (words ^ before) & checked;
      }
      if ((astray[0] | astray[1] | astray[2] | astray[3]) != 0) break;
    }
    for (unsigned q = 0; q < kQuads; ++q) {
      Quad words;
      std::memcpy(&words, bytes + 4 * (at + 4 * q), sizeof words);
      const Quad flag = words >> 31;  // 1 for an invalid word
      invalid[q] += flag;
      // An invalid word's counts are none: the highest for the low, the
      // lowest for the high.
      Halves invalidHalves;
      AsHalves(Quad{0, 0, 0, 0} - flag, invalidHalves);
      Halves counts;
      AsHalves(words, counts);
      counts &= ~invalidHalves;
      const Halves forLow = counts | (highest & invalidHalves);
      const Halves forHigh = counts | (lowest & invalidHalves);
      low[q] = forLow < low[q] ? forLow : low[q];
      high[q] = forHigh > high[q] ? forHigh : high[q];
      SignedQuad value;
      Quad square;
      CountsAndSquares(counts, value, square);
      total[q] += value;
      squares[q] += square;
    }
    if (++unspread == 3) {
      spreadSquares();
      unspread = 0;
    }
  }
  spreadSquares();
  const auto stretches = static_cast<std::uint32_t>(at / stretch);
  for (unsigned place = 0; place < stretch; ++place) {
    const std::uint32_t words = stretches - invalid[place / 4][place % 4];
    if (words == 0) continue;
    const unsigned channel = SampleWord::Channel(format::WordAt(bytes + 4 * place));
    const unsigned half = 2 * (place % 4);
    const unsigned lane = place % 4;
    const std::uint64_t placeSquares =
        (std::uint64_t{squaresHigh[place / 4][lane]} << 16) + squaresLow[place / 4][lane];
    sums.Take(channel, low[place / 4][half], high[place / 4][half], words, total[place / 4][lane], placeSquares);
  }
  for (const Quad& words : invalid) sums.Seen[kInvalidSlot] += words[0] + words[1] + words[2] + words[3];
  return at;
}

// Words that follow one scan over and over, as a run delivers them: word
// i's channel is that of word i - period, an invalid word keeping its
// channel's place as the board sends it. Then every place in a stretch of
// `stretch` words (a multiple of the period and of four) holds one channel
// all along, and the lowest and highest counts of each place are taken
// four words at a time. Sums the words from the start for as long as they
// follow the scan the first ones set, in whole stretches, and returns how
// many; 0 when too few follow it to gain.
std::size_t SumScannedWords(const std::uint8_t* bytes, std::size_t count, Sums& sums) {
  if (count < 16) return 0;
  const std::uint32_t first = format::WordAt(bytes);
  unsigned period = 1;
  while (period <= format::kChannels && ((format::WordAt(bytes + 4 * period) ^ first) & kChannelBits) != 0) {
    ++period;
  }
  if (period > format::kChannels) return 0;
  unsigned stretch = std::lcm(period, 4u);
  if (stretch == 4) stretch = 8;  // two quads, so two chains of min and max
  if (count < 2 * std::size_t{stretch}) return 0;
  switch (stretch / 4) {
    case 2: return SumStretches<2>(bytes, count, sums);
    case 3: return SumStretches<3>(bytes, count, sums);
    case 5: return SumStretches<5>(bytes, count, sums);
    default: return SumStretches<7>(bytes, count, sums);
  }
}

}  // namespace

void AddRawWords(const std::uint8_t* bytes, std::size_t count, SampleBlock& block, SampleSums& into) {
  if (count == 0) return;
  Sums sums;
  // Where the scan breaks (an invalid word, a stray), the words up to the
  // next scan go one by one.
  constexpr std::size_t kAfterABreak = 64;
  // At most this many words summed four at a time in one go, so that no
  // lane of the stretches' sums overflows (a block is far fewer).
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 16;
  for (std::size_t at = 0; at < count;) {
    const std::size_t scanned = SumScannedWords(bytes + 4 * at, std::min(count - at, kMostAtOnce), sums);
    at += scanned;
    const std::size_t single = std::min(count - at, scanned == 0 ? kAfterABreak : 0);
    SumAnyWords(bytes + 4 * at, single, sums);
    at += single;
  }
  block.Words += static_cast<std::uint32_t>(count);
  block.Invalid += sums.Seen[kInvalidSlot];
  for (unsigned c = 0; c < format::kChannels; ++c) {
    if (sums.Seen[c] == 0) continue;
    SampleBlock one;
    one.Present = static_cast<std::uint8_t>(1u << c);
    one.Min[c] = static_cast<std::int16_t>(sums.Low[c]);
    one.Max[c] = static_cast<std::int16_t>(sums.High[c]);
    block.Merge(one);
    ChannelSums& channel = into.Channels[c];
    channel.Count += sums.Seen[c];
    channel.Sum += sums.Total[c];
    channel.Squares += sums.Squares[c];
  }
}

void AddRawWords(const std::uint8_t* bytes, std::size_t count, SampleBlock& block) {
  SampleSums ignored;
  AddRawWords(bytes, count, block, ignored);
}

}  // namespace recording
