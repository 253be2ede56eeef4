#include "logging/FormatBuffer.h"

#include <cstring>

#include "logging/FastDigits.h"
#include "logging/LogFormat.h"
#include "logging/SampleWord.h"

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
    case lfSingleSample: return 31;
    case lfAllChannels: return 30;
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

// Gain 0-15 as text: two bytes and a length.
struct GainText {
  char Text[2];
  std::uint8_t Length;
};
constexpr GainText kGainText[16] = {
    {{'0', 0}, 1}, {{'1', 0}, 1}, {{'2', 0}, 1}, {{'3', 0}, 1}, {{'4', 0}, 1}, {{'5', 0}, 1},
    {{'6', 0}, 1}, {{'7', 0}, 1}, {{'8', 0}, 1}, {{'9', 0}, 1}, {{'1', '0'}, 2}, {{'1', '1'}, 2},
    {{'1', '2'}, 2}, {{'1', '3'}, 2}, {{'1', '4'}, 2}, {{'1', '5'}, 2}};

std::uint8_t* FormatSingleSample(FormatState& state, const std::uint8_t* in, std::size_t words,
                                 std::uint8_t* p) {
  std::int32_t prevCh = state.PrevCh;
  std::int32_t refCh = state.RefCh;
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint32_t word = LoadWord(in + 4 * i);
    const std::uint64_t hex = Hex8(word);
    if (SampleWord::IsInvalid(word)) {
      p = PutText(p, "0,\"");
      digits::Store8(p, hex);
      p = PutText(p + 8, "\",-1\r\n");
      refCh = prevCh;
      prevCh = kNoChannel;
      continue;
    }
    const unsigned channel = SampleWord::Channel(word);
    const GainText& gain = kGainText[SampleWord::Gain(word)];
    p[0] = static_cast<std::uint8_t>('0' + ChannelOk(refCh, channel));
    p[1] = ',';
    p[2] = '"';
    digits::Store8(p + 3, hex);
    p[11] = '"';
    p[12] = ',';
    p[13] = static_cast<std::uint8_t>('0' + channel);
    p[14] = ',';
    std::memcpy(p + 15, gain.Text, 2);
    p += 15 + gain.Length;
    p[0] = ',';
    p[1] = '"';
    std::memcpy(p + 2, &hex, 2);  // the top byte is the raw word's first two digits
    p[4] = '"';
    p[5] = ',';
    p = PutSigned(p + 6, SampleWord::Counts(word));
    p = PutText(p, "\r\n");
    refCh = prevCh;
    prevCh = static_cast<std::int32_t>(channel);
  }
  state.PrevCh = prevCh;
  state.RefCh = refCh;
  return p;
}

std::uint8_t* FormatAllChannels(FormatState& state, const std::uint8_t* in, std::size_t words,
                                std::uint8_t* p) {
  std::int32_t lineNum = state.LineNum;
  std::array<std::int32_t, 8>& row = state.RowVals;
  unsigned filled = 0;  // bit c set: slot c holds a value
  for (unsigned c = 0; c < 8; ++c) {
    if (row[c] != FormatState::kEmptySlot) filled |= 1u << c;
  }
  const auto flushRow = [&] {
    p = PutSigned(p, lineNum);
    for (unsigned c = 0; c < 8; ++c) {
      *p++ = ',';
      if (filled & (1u << c)) p = PutSigned(p, row[c]);
      row[c] = FormatState::kEmptySlot;
    }
    p = PutText(p, "\r\n");
    lineNum = NextLineNum(lineNum);
    filled = 0;
  };

  for (std::size_t i = 0; i < words; ++i) {
    const std::uint32_t word = LoadWord(in + 4 * i);
    if (SampleWord::IsInvalid(word)) {
      if (filled != 0) flushRow();
      p = PutSigned(p, lineNum);
      p = PutText(p, ",INVALID,");
      p = PutHex(p, SampleWord::InvalidPayload(word));
      p = PutText(p, "\r\n");
      lineNum = NextLineNum(lineNum);
      continue;
    }
    const unsigned channel = SampleWord::Channel(word);
    if (filled & (1u << channel)) flushRow();  // the channel repeats within the row
    row[channel] = SampleWord::Counts(word);
    filled |= 1u << channel;
  }
  // A row never spans two buffers.
  if (filled != 0) flushRow();
  state.LineNum = lineNum;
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

std::uint8_t* FormatClearAll(FormatState& state, const std::uint8_t* in, std::size_t words,
                             std::uint8_t* p) {
  std::int32_t lineNum = state.LineNum;
  std::int32_t prevCh = state.PrevCh;
  std::int32_t refCh = state.RefCh;
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint32_t word = LoadWord(in + 4 * i);
    p = PutHex(p, static_cast<std::uint32_t>(lineNum));
    *p++ = '\t';
    lineNum = NextLineNum(lineNum);
    if (SampleWord::IsInvalid(word)) {
      p = PutText(p, "\r\n");
      refCh = prevCh;
      prevCh = kNoChannel;
      continue;
    }
    const unsigned channel = SampleWord::Channel(word);
    std::memcpy(p, kClearAllColumns, sizeof kClearAllColumns - 1);
    if (refCh >= 0) {
      const unsigned expected = (static_cast<unsigned>(refCh) + 1u) & 7u;
      if (expected != channel) std::memcpy(p + kColumnWidth * expected, " ????", kColumnWidth);
    }
    // Sign and four hex digits of the magnitude: -32768 is -8000, never -0000.
    const std::uint32_t v = word & 0xFFFFu;
    const bool negative = (v & 0x8000u) != 0;
    const std::uint64_t hex = Hex8(negative ? 0x10000u - v : v);
    std::uint8_t* column = p + kColumnWidth * channel;
    column[0] = negative ? '-' : ' ';
    std::memcpy(column + 1, reinterpret_cast<const std::uint8_t*>(&hex) + 4, 4);
    p += sizeof kClearAllColumns - 1;
    refCh = prevCh;
    prevCh = static_cast<std::int32_t>(channel);
  }
  state.LineNum = lineNum;
  state.PrevCh = prevCh;
  state.RefCh = refCh;
  return p;
}

}  // namespace

std::span<const std::uint8_t> FormatBuffer(FormatState& state, std::uint8_t logFormat,
                                           std::span<const std::uint8_t> buffer) {
  if (logFormat == lfRaw) return buffer;
  if (!IsTextFormat(logFormat)) return {};
  const std::size_t words = buffer.size() / 4;
  std::uint8_t* const begin = state.Block.Reserve(words * MaxBytesPerWord(logFormat));
  std::uint8_t* end = begin;
  switch (logFormat) {
    case lfSingleSample: end = FormatSingleSample(state, buffer.data(), words, begin); break;
    case lfAllChannels: end = FormatAllChannels(state, buffer.data(), words, begin); break;
    default: end = FormatClearAll(state, buffer.data(), words, begin); break;
  }
  return {begin, end};
}

}  // namespace logging
