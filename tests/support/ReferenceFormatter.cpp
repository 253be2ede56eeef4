/*
 * Formats 32-bit sample words one at a time with plain snprintf. Format splits a buffer into
 * words, FormatWord writes each by the chosen format, and Append gathers the lines in out_. The
 * line number and the channel history carry over from call to call, so the buffers of a run must
 * pass through one object in order.
 */
#include "support/ReferenceFormatter.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "format/LogFormat.h"

namespace testing_support {
namespace {

// One Clear All column that is neither the word's value nor the expected channel.
constexpr char kFiller[] = " \x97\x97\x97\x97";
constexpr char kExpected[] = " ????";
constexpr int kColumns = 16;
// A blank and four characters, as in both texts above and in the value column's sign and four hex
// digits, so the columns line up.
constexpr std::size_t kColumnWidth = 5;
// Longer than any line of any format.
constexpr std::size_t kLineSize = 128;

int ChannelOf(std::uint32_t word) { return static_cast<int>((word >> 20) & 7u); }
int GainOf(std::uint32_t word) { return static_cast<int>((word >> 16) & 15u); }
int CountsOf(std::uint32_t word) {
  const int bits = static_cast<int>(word & 0xFFFFu);
  // Two's complement by hand: 0x7FFF stays 32767, 0x8000 becomes -32768 and 0xFFFF becomes -1.
  return bits >= 0x8000 ? bits - 0x10000 : bits;
}
bool IsInvalid(std::uint32_t word) { return (word & 0x80000000u) != 0; }

}  // namespace

// Kept unsigned so that counting past the largest value wraps instead of overflowing; the All
// Channels lines print it as signed again.
ReferenceFormatter::ReferenceFormatter(std::uint8_t logFormat, std::int32_t firstLineNum)
    : logFormat_(logFormat), lineNum_(static_cast<std::uint32_t>(firstLineNum)) {}

// The result is the caller's own bytes for the raw format, otherwise a view of out_ that holds
// until the next call.
std::span<const std::uint8_t> ReferenceFormatter::Format(std::span<const std::uint8_t> buffer) {
  if (logFormat_ == format::lfRaw) return buffer;
  out_.clear();
  // Other values must stop here, because FormatWord's default case takes whatever remains as Clear
  // All.
  if (logFormat_ < format::lfSingleSample || logFormat_ > format::lfClearAll) return {};
  // Bytes past the last whole word are not a sample.
  for (std::size_t i = 0; i + 4 <= buffer.size(); i += 4) {
    // Put together byte by byte, lowest first, whatever the machine's own order: 4D 01 11 00 gives
    // 0x0011014D.
    const std::uint32_t word = static_cast<std::uint32_t>(buffer[i]) |
                               static_cast<std::uint32_t>(buffer[i + 1]) << 8 |
                               static_cast<std::uint32_t>(buffer[i + 2]) << 16 |
                               static_cast<std::uint32_t>(buffer[i + 3]) << 24;
    FormatWord(word);
  }
  // A row does not span buffers: an incomplete one is written at the end of each.
  if (logFormat_ == format::lfAllChannels) FlushRow();
  return out_;
}

void ReferenceFormatter::FormatWord(std::uint32_t word) {
  char line[kLineSize];
  int length = 0;
  // Negative, so once it reaches refCh_ it counts as no known channel in the checks below.
  const int channel = IsInvalid(word) ? -2 : ChannelOf(word);

  switch (logFormat_) {
    case format::lfSingleSample: {
      if (IsInvalid(word)) {
        length = std::snprintf(line, sizeof line, "0,\"%08X\",-1\r\n", word);
      } else {
        // C++ keeps the sign in %, hence the added 8: channel 0 after 7 gives -7, then 1, which
        // matches.
        const bool channelOk = refCh_ >= 0 && ((channel - refCh_) % 8 + 8) % 8 == 1;
        length = std::snprintf(line, sizeof line, "%d,\"%08X\",%d,%d,\"%02X\",%d\r\n",
                               channelOk ? 1 : 0, word, channel, GainOf(word), word >> 24,
                               CountsOf(word));
      }
      Append(line, length);
      StepHistory(channel);
      return;
    }

    case format::lfAllChannels: {
      if (IsInvalid(word)) {
        // The row collected so far goes out first, with its own number, so the lines keep the
        // order of the samples.
        FlushRow();
        length = std::snprintf(line, sizeof line, "%d,INVALID,%X\r\n",
                               static_cast<std::int32_t>(lineNum_), word & 0x7FFFFFFFu);
        Append(line, length);
        ++lineNum_;
        return;
      }
      auto& slot = row_[static_cast<std::size_t>(channel)];
      // A second value for a channel closes the row: channels 0, 1, 0 give one row with two values
      // and start another. FlushRow empties the slots in place, so `slot` stays valid.
      if (slot) FlushRow();
      slot = CountsOf(word);
      return;
    }

    default: {  // Clear All
      if (IsInvalid(word)) {
        length = std::snprintf(line, sizeof line, "%X\t\r\n", lineNum_);
      } else {
        // Channel 7 is followed by 0. The -1 equals no column, so nothing is marked.
        const int expected = refCh_ >= 0 ? (refCh_ + 1) % 8 : -1;
        // The columns left and right of the value column, as plain text.
        char before[kColumns * kColumnWidth + 1];
        char after[kColumns * kColumnWidth + 1];
        std::size_t beforeLength = 0;
        std::size_t afterLength = 0;
        for (int j = 0; j < kColumns; ++j) {
          // The value itself takes this place: channel 2 leaves 2 columns before it and 13 after.
          if (j == channel) continue;
          const char* column = j == expected ? kExpected : kFiller;
          if (j < channel) {
            std::memcpy(before + beforeLength, column, kColumnWidth);
            beforeLength += kColumnWidth;
          } else {
            std::memcpy(after + afterLength, column, kColumnWidth);
            afterLength += kColumnWidth;
          }
        }
        before[beforeLength] = '\0';
        after[afterLength] = '\0';
        const unsigned bits = word & 0xFFFFu;
        const bool negative = (bits & 0x8000u) != 0;
        // Sign and magnitude in hex: 0xFFFE prints as -0002, 0x014D as a blank and 014D.
        length = std::snprintf(line, sizeof line, "%X\t%s%c%04X%s\r\n", lineNum_, before,
                               negative ? '-' : ' ', negative ? 0x10000u - bits : bits, after);
      }
      Append(line, length);
      ++lineNum_;
      StepHistory(channel);
      return;
    }
  }
}

void ReferenceFormatter::FlushRow() {
  bool any = false;
  for (const auto& slot : row_) any = any || slot.has_value();
  // An empty row uses up no line number, so callers may flush without checking.
  if (!any) return;
  // "%.*d" with precision 0 prints nothing for the value 0: that is how an
  // empty slot comes out as a bare comma within the one snprintf of the row.
  int precision[8];
  int value[8];
  for (std::size_t c = 0; c < 8; ++c) {
    precision[c] = row_[c] ? 1 : 0;
    value[c] = row_[c].value_or(0);
  }
  char line[kLineSize];
  const int length = std::snprintf(
      line, sizeof line, "%d,%.*d,%.*d,%.*d,%.*d,%.*d,%.*d,%.*d,%.*d\r\n",
      static_cast<std::int32_t>(lineNum_), precision[0], value[0], precision[1], value[1],
      precision[2], value[2], precision[3], value[3], precision[4], value[4], precision[5],
      value[5], precision[6], value[6], precision[7], value[7]);
  Append(line, length);
  ++lineNum_;
  row_.fill(std::nullopt);
}

// While a word is formatted, refCh_ is the channel of the word before the previous one: after
// channels 3 and 5 it is 3. Call it after the line is written.
void ReferenceFormatter::StepHistory(int channel) {
  refCh_ = prevCh_;
  prevCh_ = channel;
}

void ReferenceFormatter::Append(const char* line, int length) {
  // snprintf returns the length it needed, so a value of kLineSize or more would mean a line cut
  // short.
  assert(length > 0 && static_cast<std::size_t>(length) < kLineSize);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line);
  out_.insert(out_.end(), bytes, bytes + length);
}

}  // namespace testing_support
