/*
 * Turns a buffer of little-endian 32-bit words into the text of one log format, building each line
 * from decoded fields. FormatBuffer picks the format by its code, and the text formats decode word
 * by word. The caller's State carries the line number and the channels of the last two words from
 * one buffer to the next, so the buffers of a run must come in order with the same State. Bytes
 * after the last whole word produce no text.
 */
#include "ReferenceFormatter.h"

#include <array>
#include <cstddef>
#include <optional>

namespace reference {
namespace {

constexpr std::uint8_t kRaw = 1;
constexpr std::uint8_t kSingleSample = 2;
constexpr std::uint8_t kAllChannels = 3;
constexpr std::uint8_t kClearAll = 4;

// Any negative value would do, since the checks only ask whether the channel is below zero.
constexpr std::int32_t kNoChannel = -2;

struct Word {
  std::uint32_t Raw = 0;
  bool Invalid = false;
  int Channel = 0;
  int Gain = 0;
  int TopByte = 0;
  int Counts = 0;  // -32768 to 32767
};

// The caller must keep the index below size / 4. As an example, 0x00310003 gives channel 3, gain
// 1, top byte 0 and counts 3.
Word Decode(std::span<const std::uint8_t> buffer, std::size_t index) {
  const std::size_t at = 4 * index;
  Word w;
  w.Raw = std::uint32_t{buffer[at]} | std::uint32_t{buffer[at + 1]} << 8 | std::uint32_t{buffer[at + 2]} << 16 |
          std::uint32_t{buffer[at + 3]} << 24;
  w.Invalid = (w.Raw >> 31) == 1;
  w.Channel = static_cast<int>((w.Raw >> 20) & 7);
  w.Gain = static_cast<int>((w.Raw >> 16) & 15);
  w.TopByte = static_cast<int>(w.Raw >> 24);
  const int low = static_cast<int>(w.Raw & 0xFFFF);
  w.Counts = low >= 32768 ? low - 65536 : low;
  return w;
}

// Upper-case hex, padded with zeros to at least `minDigits`.
std::string Hex(std::uint32_t value, std::size_t minDigits) {
  const char* const digits = "0123456789ABCDEF";
  std::string text;
  // The body runs at least once, so zero gives "0" and not an empty text.
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  while (text.size() < minDigits) text.insert(text.begin(), '0');
  return text;
}

// Line numbers wrap from the largest int32 to the smallest.
std::int32_t Next(std::int32_t lineNum) {
  // The addition is done unsigned because signed overflow is undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(lineNum) + 1);
}

bool ChannelOk(const State& state, const Word& w) {
  if (state.RefCh < 0) return false;
  // The remainder of a negative number is negative in C++, hence the added 8: channel 0 after
  // reference 7 gives -7, then 1, which passes.
  const int difference = ((w.Channel - state.RefCh) % 8 + 8) % 8;
  return difference == 1;
}

// Call this after the word's line is built, or the word would be checked against the wrong
// reference. An invalid word leaves no reference for the second word after it.
void StepHistory(State& state, const Word& w) {
  state.RefCh = state.PrevCh;
  state.PrevCh = w.Invalid ? kNoChannel : w.Channel;
}

std::string SingleSample(State& state, std::span<const std::uint8_t> buffer) {
  std::string out;
  for (std::size_t i = 0; i < buffer.size() / 4; ++i) {
    const Word w = Decode(buffer, i);
    if (w.Invalid) {
      out += "0,\"" + Hex(w.Raw, 8) + "\",-1\r\n";
    } else {
      out += ChannelOk(state, w) ? "1" : "0";
      out += ",\"" + Hex(w.Raw, 8) + "\",";
      out += std::to_string(w.Channel) + ",";
      out += std::to_string(w.Gain) + ",";
      out += "\"" + Hex(static_cast<std::uint32_t>(w.TopByte), 2) + "\",";
      out += std::to_string(w.Counts) + "\r\n";
    }
    StepHistory(state, w);
  }
  return out;
}

// The row is local, so a scan cut by the end of a buffer is written as two rows. Channel history
// is neither read nor changed here.
std::string AllChannels(State& state, std::span<const std::uint8_t> buffer) {
  std::string out;
  std::array<std::optional<int>, 8> row;
  auto rowHasValue = [&row] {
    for (const auto& value : row) {
      if (value) return true;
    }
    return false;
  };
  auto flushRow = [&] {
    out += std::to_string(state.LineNum);
    for (const auto& value : row) {
      out += ",";
      if (value) out += std::to_string(*value);
    }
    out += "\r\n";
    state.LineNum = Next(state.LineNum);
    row = {};
  };
  for (std::size_t i = 0; i < buffer.size() / 4; ++i) {
    const Word w = Decode(buffer, i);
    if (w.Invalid) {
      // The pending row goes out first, to keep lines in word order and number them accordingly.
      if (rowHasValue()) flushRow();
      out += std::to_string(state.LineNum) + ",INVALID," + Hex(w.Raw & 0x7FFFFFFF, 1) + "\r\n";
      state.LineNum = Next(state.LineNum);
      continue;
    }
    const auto channel = static_cast<std::size_t>(w.Channel);
    // A row ends when a channel repeats, not at channel 7: channels 0, 1, 3, 1 give one row of
    // three values and start another.
    if (row[channel]) flushRow();
    row[channel] = w.Counts;
  }
  if (rowHasValue()) flushRow();
  return out;
}

std::string ClearAll(State& state, std::span<const std::uint8_t> buffer) {
  std::string out;
  for (std::size_t i = 0; i < buffer.size() / 4; ++i) {
    const Word w = Decode(buffer, i);
    out += Hex(static_cast<std::uint32_t>(state.LineNum), 1) + "\t";
    if (!w.Invalid) {
      const int expected = state.RefCh >= 0 ? (state.RefCh + 1) % 8 : -1;
      for (int j = 0; j < 16; ++j) {
        if (j == w.Channel) {
          const std::uint32_t v = w.Raw & 0xFFFF;
          // Negative counts are written as sign and magnitude: 0xFFFF becomes "-0001" and 0x8000
          // becomes "-8000".
          if (v & 0x8000) {
            out += "-" + Hex(65536 - v, 4);
          } else {
            out += " " + Hex(v, 4);
          }
        } else if (j == expected) {
          out += " ????";
        } else {
          out += " \x97\x97\x97\x97";
        }
      }
    }
    out += "\r\n";
    state.LineNum = Next(state.LineNum);
    StepHistory(state, w);
  }
  return out;
}

}  // namespace

std::string FormatBuffer(State& state, std::uint8_t logFormat, std::span<const std::uint8_t> buffer) {
  switch (logFormat) {
    case kRaw: return std::string(buffer.begin(), buffer.end());
    case kSingleSample: return SingleSample(state, buffer);
    case kAllChannels: return AllChannels(state, buffer);
    case kClearAll: return ClearAll(state, buffer);
    // An unknown code gives empty text and leaves the state as it was.
    default: return {};
  }
}

}  // namespace reference
