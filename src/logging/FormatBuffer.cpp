#include "logging/FormatBuffer.h"

#include <array>
#include <cstring>

#include "logging/FastDigits.h"
#include "format/LogFormat.h"
#include "format/SampleWord.h"
#include "logging/TextTables.h"

namespace logging {
namespace {

using digits::Hex8;
using digits::PutHex;
using digits::PutSigned;

// Longest line per word: Single Sample `1,"XXXXXXXX",7,15,"7F",-32768` + CR LF;
// All Channels an INVALID line with an 11-character number (a row holds at
// least one word and is shorter); Clear All 8 hex digits, tab, 16 columns.
constexpr std::size_t MaxBytesPerWord(std::uint8_t logFormat) {
  switch (logFormat) {
    case format::lfSingleSample: return 31;
    case format::lfAllChannels: return 30;
    default: return 91;
  }
}

constexpr int kNoChannel = -2;

std::uint32_t LoadWord(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

template <std::size_t N>
std::uint8_t* PutText(std::uint8_t* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + (N - 1);
}

std::int32_t NextLineNum(std::int32_t lineNum) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(lineNum) + 1u);
}

// The channel check: a word passes when its channel is one more, modulo 8,
// than the channel two words back.
bool ChannelOk(std::int32_t refCh, unsigned channel) {
  return refCh >= 0 && ((channel - static_cast<unsigned>(refCh)) & 7u) == 1u;
}

// Bytes 0-14 of a valid Single Sample line: Ch OK digit, ",\"", the raw
// word's 8 hex digits, "\",", the channel digit and ","; byte 15 is
// scratch for the next field.
#if defined(__SSE2__)
// Everything but the hex digits, per channel and Ch OK (index 2 * channel
// + ok): the hex digits are then or-ed in with one operation.
struct alignas(16) HeadFrame {
  std::uint8_t Bytes[16];
};
constexpr std::array<HeadFrame, 16> MakeHeadFrames() {
  std::array<HeadFrame, 16> frames{};
  for (unsigned i = 0; i < 16; ++i) {
    std::uint8_t* b = frames[i].Bytes;
    b[0] = static_cast<std::uint8_t>('0' + (i & 1));
    b[1] = ',';
    b[2] = '"';
    b[11] = '"';
    b[12] = ',';
    b[13] = static_cast<std::uint8_t>('0' + (i >> 1));
    b[14] = ',';
  }
  return frames;
}
constexpr std::array<HeadFrame, 16> kHeadFrames = MakeHeadFrames();
#endif

void PutSingleSampleHead(std::uint8_t* p, std::uint32_t word, bool channelOk, unsigned channel) {
#if defined(__SSE2__)
  const __m128i frame =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kHeadFrames[2 * channel + channelOk].Bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(_mm_slli_si128(digits::Hex8Vector(word), 3), frame));
#else
  const std::uint64_t hex = Hex8(word);
  const std::uint64_t first = static_cast<std::uint64_t>('0' + channelOk) | std::uint64_t{','} << 8 |
                              std::uint64_t{'"'} << 16 | hex << 24;
  const std::uint64_t second = hex >> 40 | std::uint64_t{'"'} << 24 | std::uint64_t{','} << 32 |
                               static_cast<std::uint64_t>('0' + channel) << 40 | std::uint64_t{','} << 48;
  digits::Store8(p, first);
  digits::Store8(p + 8, second);
#endif
}

// Stores packed field text and advances past it.
std::uint8_t* PutPacked(std::uint8_t* p, tables::PackedText text) {
  digits::Store8(p, text);
  return p + tables::Length(text);
}

std::uint8_t* FormatSingleSample(FormatState& state, const std::uint8_t* in, std::size_t words,
                                 std::uint8_t* p) {
  const auto& gainAndTop = tables::GainAndTopByte();
  const auto& commaCounts = tables::CommaCounts();
  std::int32_t prevCh = state.PrevCh;
  std::int32_t refCh = state.RefCh;
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint32_t word = LoadWord(in + 4 * i);
    if (format::SampleWord::IsInvalid(word)) {
      p = PutText(p, "0,\"");
      digits::Store8(p, Hex8(word));
      p = PutText(p + 8, "\",-1\r\n");
      refCh = prevCh;
      prevCh = kNoChannel;
      continue;
    }
    const unsigned channel = format::SampleWord::Channel(word);
    PutSingleSampleHead(p, word, ChannelOk(refCh, channel), channel);
    p = PutPacked(p + 15, gainAndTop[tables::GainTopIndex(word)]);
    p = PutPacked(p, commaCounts[word & 0xFFFFu]);
    p = PutText(p, "\r\n");
    refCh = prevCh;
    prevCh = static_cast<std::int32_t>(channel);
  }
  state.PrevCh = prevCh;
  state.RefCh = refCh;
  return p;
}

// The pending All Channels row: per channel the "," + counts text, or ","
// alone for a channel that has not come.
using PendingRow = std::array<tables::PackedText, 8>;
constexpr tables::PackedText kEmptySlot = tables::PackedText{','} | tables::PackedText{1} << 56;
constexpr PendingRow kEmptyRow = {kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot,
                                  kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};

// All Channels row numbers count up by one per line: the decimal text of
// each block of 10 numbers is made once, and each line only sets its last
// digit. Numbers outside 0 to 99999999 take the general path.
class DecimalLineNumbers {
 public:
  explicit DecimalLineNumbers(std::int32_t first) : next_(first) { Rebase(); }

  std::int32_t Next() const { return next_; }

  std::uint8_t* PutAndAdvance(std::uint8_t* p) {
    if (count_ == 0) {
      p = PutSigned(p, next_);
      next_ = NextLineNum(next_);
      if (next_ % 10 == 0) Rebase();
      return p;
    }
    digits::Store8(p, blockText_ + (static_cast<std::uint64_t>(lastDigit_) << lastDigitShift_));
    p += count_;
    next_ = NextLineNum(next_);
    if (++lastDigit_ == 10) Rebase();
    return p;
  }

 private:
  void Rebase() {
    lastDigit_ = static_cast<unsigned>(next_ % 10);
    if (next_ < 0 || next_ >= 99999990) {
      count_ = 0;
      return;
    }
    const std::uint32_t block = static_cast<std::uint32_t>(next_) - lastDigit_;
    std::uint8_t text[16];
    count_ = static_cast<unsigned>(digits::PutDecSmall(text, block) - text);
    std::memcpy(&blockText_, text, 8);
    lastDigitShift_ = 8 * (count_ - 1);
  }

  std::int32_t next_;
  std::uint64_t blockText_ = 0;  // its last digit is '0'
  unsigned count_ = 0;           // 0: the general path
  unsigned lastDigit_ = 0;
  unsigned lastDigitShift_ = 0;
};

// Writes the row line and empties the row.
std::uint8_t* FlushRow(std::uint8_t* p, DecimalLineNumbers& lineNum, PendingRow& row) {
  p = lineNum.PutAndAdvance(p);
  for (const tables::PackedText slot : row) p = PutPacked(p, slot);
  row = kEmptyRow;
  return PutText(p, "\r\n");
}

std::uint8_t* FormatAllChannels(FormatState& state, const std::uint8_t* in, std::size_t words,
                                std::uint8_t* p) {
  const auto& commaCounts = tables::CommaCounts();
  DecimalLineNumbers lineNum(state.LineNum);
  // A row never spans two buffers, so the pending row lives here alone.
  PendingRow row = kEmptyRow;
  unsigned filled = 0;  // bit c set: channel c is in the row
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint32_t word = LoadWord(in + 4 * i);
    if (format::SampleWord::IsInvalid(word)) {
      if (filled != 0) {
        p = FlushRow(p, lineNum, row);
        filled = 0;
      }
      p = lineNum.PutAndAdvance(p);
      p = PutText(p, ",INVALID,");
      p = PutHex(p, format::SampleWord::InvalidPayload(word));
      p = PutText(p, "\r\n");
      continue;
    }
    const unsigned channel = format::SampleWord::Channel(word);
    if (filled & (1u << channel)) {  // the channel repeats within the row
      p = FlushRow(p, lineNum, row);
      filled = 0;
    }
    row[channel] = commaCounts[word & 0xFFFFu];
    filled |= 1u << channel;
  }
  if (filled != 0) p = FlushRow(p, lineNum, row);
  state.LineNum = lineNum.Next();
  return p;
}

// 16 columns of filler (a space and four 0x97 dashes) and the line end; the
// value and " ????" columns are patched in.
constexpr char kClearAllColumns[] =
    " \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97"
    " \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97"
    " \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97"
    " \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97 \x97\x97\x97\x97\r\n";
constexpr std::size_t kColumnWidth = 5;
static_assert(sizeof kClearAllColumns - 1 == 16 * kColumnWidth + 2);

// Clear All line numbers count up by one per word: the hex text of each
// block of 16 numbers is made once, and each line only sets its last digit.
class HexLineNumbers {
 public:
  explicit HexLineNumbers(std::uint32_t first) : next_(first) { Rebase(); }

  std::uint32_t Next() const { return next_; }

  std::uint8_t* PutAndAdvance(std::uint8_t* p) {
    digits::Store8(p, blockText_ + (kDigitOffset[next_ & 15] << lastDigitShift_));
    p += count_;
    if ((++next_ & 15) == 0) Rebase();
    return p;
  }

 private:
  static constexpr std::uint64_t kDigitOffset[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22};

  void Rebase() {
    count_ = digits::HexDigitCount(next_);
    blockText_ = Hex8(next_ & ~15u) >> (8 * (8 - count_));  // its last digit is '0'
    lastDigitShift_ = 8 * (count_ - 1);
  }

  std::uint32_t next_;
  std::uint64_t blockText_ = 0;
  unsigned count_ = 1;
  unsigned lastDigitShift_ = 0;
};

std::uint8_t* FormatClearAll(FormatState& state, const std::uint8_t* in, std::size_t words,
                             std::uint8_t* p) {
  HexLineNumbers lineNum(static_cast<std::uint32_t>(state.LineNum));
  std::int32_t prevCh = state.PrevCh;
  std::int32_t refCh = state.RefCh;
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint32_t word = LoadWord(in + 4 * i);
    p = lineNum.PutAndAdvance(p);
    *p++ = '\t';
    if (format::SampleWord::IsInvalid(word)) {
      p = PutText(p, "\r\n");
      refCh = prevCh;
      prevCh = kNoChannel;
      continue;
    }
    const unsigned channel = format::SampleWord::Channel(word);
    std::memcpy(p, kClearAllColumns, sizeof kClearAllColumns - 1);
    if (refCh >= 0) {
      const unsigned expected = (static_cast<unsigned>(refCh) + 1u) & 7u;
      if (expected != channel) std::memcpy(p + kColumnWidth * expected, " ????", kColumnWidth);
    }
    // Sign and four hex digits of the magnitude: -32768 is -8000, never -0000.
    // Branch-free: the sign of real signals is anybody's guess.
    const std::uint32_t v = word & 0xFFFFu;
    const std::uint32_t negative = v >> 15;
    const std::uint32_t mask = 0u - negative;
    const std::uint32_t hex = digits::Hex4(((v ^ mask) - mask) & 0xFFFFu);
    std::uint8_t* column = p + kColumnWidth * channel;
    column[0] = static_cast<std::uint8_t>(' ' + ('-' - ' ') * negative);
    std::memcpy(column + 1, &hex, 4);
    p += sizeof kClearAllColumns - 1;
    refCh = prevCh;
    prevCh = static_cast<std::int32_t>(channel);
  }
  state.LineNum = static_cast<std::int32_t>(lineNum.Next());
  state.PrevCh = prevCh;
  state.RefCh = refCh;
  return p;
}

}  // namespace

std::uint8_t* OutputBlock::Reserve(std::size_t bytes) {
  if (bytes > capacity_) {
    // Default-initialised: the formatters write every byte they hand out.
    data_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes + kSlack);
    capacity_ = bytes;
  }
  return data_.get();
}

std::span<const std::uint8_t> FormatBuffer(FormatState& state, std::uint8_t logFormat,
                                           std::span<const std::uint8_t> buffer) {
  if (logFormat == format::lfRaw) return buffer;
  if (!format::IsTextFormat(logFormat)) return {};
  const std::size_t words = buffer.size() / 4;
  std::uint8_t* const begin = state.Block.Reserve(words * MaxBytesPerWord(logFormat));
  std::uint8_t* end = begin;
  switch (logFormat) {
    case format::lfSingleSample: end = FormatSingleSample(state, buffer.data(), words, begin); break;
    case format::lfAllChannels: end = FormatAllChannels(state, buffer.data(), words, begin); break;
    default: end = FormatClearAll(state, buffer.data(), words, begin); break;
  }
  return {begin, end};
}

}  // namespace logging
