/*
 * Checks FormatBuffer on hand-written words against exact output text: field decoding, the channel
 * check, line numbering and cuts between buffers. Bytes turns words into input, FormatRun feeds
 * the buffers through one FormatState so that line numbers and channel history carry over, and
 * Joined and ClearAllLine build expected lines. Tests that look at the state or the output block
 * itself call FormatBuffer directly.
 */
#include "logging/FormatBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "format/LogFormat.h"

namespace logging {
namespace {

using Words = std::vector<std::uint32_t>;

std::vector<std::uint8_t> Bytes(const Words& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t w : words) {
    // Lowest byte first, whatever the host's byte order: 0x00001234 becomes 34 12 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(w >> shift));
  }
  return bytes;
}

std::string Text(std::span<const std::uint8_t> block) { return std::string(block.begin(), block.end()); }

// Formats `buffers` one after the other with one state, as a run does.
std::string FormatRun(std::uint8_t format, const std::vector<Words>& buffers, std::int32_t firstLineNum = 0) {
  FormatState state;
  state.LineNum = firstLineNum;
  std::string out;
  for (const Words& words : buffers) {
    const std::vector<std::uint8_t> bytes = Bytes(words);
    // Copied out at once, because the next call with the same state may write over the block this
    // span points to.
    out += Text(FormatBuffer(state, format, bytes));
  }
  return out;
}

std::string Joined(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A Clear All line: the number, a tab, 16 filler columns with the value
// column and the " ????" column patched in (-1: none).
std::string ClearAllLine(const std::string& number, int valueColumn, const std::string& value,
                         int missingColumn = -1) {
  std::string line = number + "\t";
  if (valueColumn < 0) return line;
  for (int j = 0; j < 16; ++j) {
    // The value brings its own first character, a space or a minus sign, so it is five characters
    // wide like the filler it replaces: " 1234" or "-0001".
    if (j == valueColumn) line += value;
    else if (j == missingColumn) line += " ????";
    else line += " \x97\x97\x97\x97";
  }
  return line;
}

// Bits 0-15 hold the signed counts, 16-19 the gain, 20-22 the channel, 24-30 the top byte, and bit
// 31 marks an invalid word. 0x01400010 is thus channel 4, gain 0, top byte 01 and counts 16.
const Words kExample = {0x00001234, 0x0011FFFF, 0x00228000, 0x80000005,
                        0x00307FFF, 0x01400010, 0x00500000};

// The first field is 1 only on the fifth line: there the word two back is channel 2 and the word
// itself channel 3. The next word finds the invalid one two back and gets 0.
const std::string kExampleSingleSample = Joined({
    R"(0,"00001234",0,0,"00",4660)",
    R"(0,"0011FFFF",1,1,"00",-1)",
    R"(0,"00228000",2,2,"00",-32768)",
    R"(0,"80000005",-1)",
    R"(1,"00307FFF",3,0,"00",32767)",
    R"(0,"01400010",4,0,"01",16)",
    R"(0,"00500000",5,0,"00",0)",
});

const std::string kExampleClearAll = Joined({
    ClearAllLine("0", 0, " 1234"),
    ClearAllLine("1", 1, "-0001"),
    ClearAllLine("2", 2, "-8000", 1),
    ClearAllLine("3", -1, ""),
    ClearAllLine("4", 3, " 7FFF"),
    ClearAllLine("5", 4, " 0010"),
    ClearAllLine("6", 5, " 0000", 4),
});

TEST(FormatBuffer, WorkedExamples) {
  Words allChannels = kExample;
  // Channel 0 still fits the open row, since its cell is empty; channel 3 is already filled there,
  // so the second word starts row 3.
  allChannels.insert(allChannels.end(), {0x00000001, 0x00300002});
  EXPECT_EQ(FormatRun(format::lfSingleSample, {kExample}), kExampleSingleSample);
  EXPECT_EQ(FormatRun(format::lfClearAll, {kExample}), kExampleClearAll);
  EXPECT_EQ(FormatRun(format::lfAllChannels, {allChannels}),
            Joined({"0,4660,-1,-32768,,,,,", "1,INVALID,5", "2,1,,,32767,16,0,,", "3,,,,2,,,,"}));
}

TEST(FormatBuffer, ChannelHistoryAndLineNumbersRunAcrossBufferBoundaries) {
  // However the words are cut into buffers, the per-word formats come out the same.
  const std::vector<std::vector<Words>> cuts = {
      {{0x00001234}, {0x0011FFFF}, {0x00228000}, {0x80000005}, {0x00307FFF}, {0x01400010}, {0x00500000}},
      {{0x00001234, 0x0011FFFF}, {}, {0x00228000, 0x80000005, 0x00307FFF}, {0x01400010, 0x00500000}},
  };
  // All Channels is left out because it closes its row at the end of each buffer. The empty buffer
  // in the second cut must leave the history as it was.
  for (const auto& buffers : cuts) {
    EXPECT_EQ(FormatRun(format::lfSingleSample, buffers), kExampleSingleSample);
    EXPECT_EQ(FormatRun(format::lfClearAll, buffers), kExampleClearAll);
  }
}

TEST(FormatBuffer, AllChannelsRowNeverSpansTwoBuffers) {
  // A scan of channels 0-3 cut after channel 1: two rows, one counter.
  EXPECT_EQ(FormatRun(format::lfAllChannels, {{0x00000001, 0x00100002}, {0x00200003, 0x00300004}}),
            Joined({"0,1,2,,,,,,", "1,,,3,4,,,,"}));
  // Invalid runs: only the first flushes the row; numbers interleave without gaps;
  // a buffer of invalid words gives only INVALID lines.
  EXPECT_EQ(FormatRun(format::lfAllChannels, {{0x00700007, 0x80000000, 0xFFFFFFFF, 0x8ABCDEF0},
                                      {0x80000001}}),
            Joined({"0,,,,,,,,7", "1,INVALID,0", "2,INVALID,7FFFFFFF", "3,INVALID,ABCDEF0",
                    "4,INVALID,1"}));
}

TEST(FormatBuffer, OrdinaryEightChannelScanFailsTheCheckAndMarksTheColumnBefore) {
  Words scan;
  // From the third word on, each is two channels past the word two back, mod 8, so the difference
  // is 2 and never the 1 that passes.
  for (std::uint32_t i = 0; i < 10; ++i) scan.push_back((i % 8) << 20);
  const std::string single = FormatRun(format::lfSingleSample, {scan});
  const std::string clear = FormatRun(format::lfClearAll, {scan});
  EXPECT_EQ(single.find("\r\n1,"), std::string::npos);
  EXPECT_EQ(single.front(), '0');
  // Words 2 on: " ????" in the column just before the word's own channel.
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    const int channel = i % 8;
    // Adding 7 mod 8 steps back one channel without going negative: word 8 is channel 0 and marks
    // column 7.
    expected += ClearAllLine(std::to_string(i), channel, " 0000", i < 2 ? -1 : (channel + 7) % 8) + "\r\n";
  }
  EXPECT_EQ(clear, expected);
}

TEST(FormatBuffer, ChannelCheckPassesOnlyForOneMoreThanTwoBack) {
  // The invalid word in the middle makes the first word the last one's reference;
  // d = (channel - reference) mod 8 must be exactly 1.
  const struct { Words words; const char* lastLine; } cases[] = {
      {{0x00600000, 0x80000000, 0x00700000}, R"(1,"00700000",7,0,"00",0)"},   // d = 1
      {{0x00700000, 0x80000000, 0x00000000}, R"(1,"00000000",0,0,"00",0)"},   // d = 1 wraps 7 -> 0
      {{0x00600000, 0x80000000, 0x00600000}, R"(0,"00600000",6,0,"00",0)"},   // d = 0
      {{0x00000000, 0x80000000, 0x00700000}, R"(0,"00700000",7,0,"00",0)"},   // d = 7
      {{0x80000000, 0x00100000, 0x00200000}, R"(0,"00200000",2,0,"00",0)"},   // no reference
  };
  for (const auto& c : cases) {
    const std::string out = FormatRun(format::lfSingleSample, {c.words});
    // Starting at size - 3 skips the final line break, so the search finds the one before the last
    // line; each case gives three lines, so there is one.
    const std::size_t start = out.rfind("\r\n", out.size() - 3) + 2;
    EXPECT_EQ(out.substr(start), std::string(c.lastLine) + "\r\n");
  }
}

TEST(FormatBuffer, FieldDecoding) {
  // Bit 23 shows only in the raw digits; gain and top byte are decoded whole.
  const struct { std::uint32_t word; const char* single; } cases[] = {
      {0x00800000, R"(0,"00800000",0,0,"00",0)"},
      {0x7FFF8000, R"(0,"7FFF8000",7,15,"7F",-32768)"},
      {0x00A5FFFF, R"(0,"00A5FFFF",2,5,"00",-1)"},
      {0x0D300001, R"(0,"0D300001",3,0,"0D",1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRun(format::lfSingleSample, {{c.word}}), std::string(c.single) + "\r\n");
  EXPECT_EQ(FormatRun(format::lfAllChannels, {{0x00800005}}), FormatRun(format::lfAllChannels, {{0x00000005}}));
  // The two words differ in bit 23 alone; both are channel 7.
  EXPECT_EQ(FormatRun(format::lfClearAll, {{0x00F80001}}), FormatRun(format::lfClearAll, {{0x00780001}}));
}

TEST(FormatBuffer, LineNumberWrapsInTwosComplement) {
  const std::int32_t start = 2147483647;
  // The invalid word uses up the largest int32, so the row after it takes the wrapped number.
  EXPECT_EQ(FormatRun(format::lfAllChannels, {{0x80000000, 0x00000001}}, start),
            Joined({"2147483647,INVALID,0", "-2147483648,1,,,,,,,"}));
  EXPECT_EQ(FormatRun(format::lfClearAll, {{0x80000000, 0x80000000}}, start),
            Joined({"7FFFFFFF\t", "80000000\t"}));
}

TEST(FormatBuffer, ClearAllNumbersAreHexWithoutLeadingZeros) {
  // Seventeen words reach number 16, the first with two hex digits; being invalid, they leave
  // nothing but the number and tab on each line.
  const std::string out = FormatRun(format::lfClearAll, {Words(17, 0x80000000)});
  std::string expected;
  for (const char* n : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "10"}) {
    expected += std::string(n) + "\t\r\n";
  }
  EXPECT_EQ(out, expected);
}

TEST(FormatBuffer, RawIsTheBufferItselfAndOtherCodesWriteNothing) {
  const std::vector<std::uint8_t> bytes = {0x34, 0x12, 0x00, 0x80, 0xAA, 0xBB};  // incl. a trailing half word
  FormatState state;
  const auto raw = FormatBuffer(state, format::lfRaw, bytes);
  // Raw hands back the caller's own memory, so the result lives only as long as that buffer.
  EXPECT_EQ(raw.data(), bytes.data());
  EXPECT_EQ(raw.size(), bytes.size());
  for (const std::uint8_t code : {format::lfNone, std::uint8_t{5}, std::uint8_t{255}}) {
    EXPECT_TRUE(FormatBuffer(state, code, bytes).empty()) << int{code};
  }
  EXPECT_EQ(state.LineNum, 0);
  EXPECT_EQ(state.PrevCh, -2);
  EXPECT_EQ(state.RefCh, -2);
}

TEST(FormatBuffer, EmptyBufferGivesAnEmptyBlockAndTrailingBytesAreIgnored) {
  for (const std::uint8_t format : {format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    FormatState state;
    EXPECT_TRUE(FormatBuffer(state, format, {}).empty());
    const std::vector<std::uint8_t> threeBytes = {1, 2, 3};
    EXPECT_TRUE(FormatBuffer(state, format, threeBytes).empty());
    std::vector<std::uint8_t> wordAndHalf = Bytes({0x00001234});
    wordAndHalf.insert(wordAndHalf.end(), {0xFF, 0xFF});
    // This matches a fresh run only if the two calls above left the line number and history
    // untouched.
    EXPECT_EQ(Text(FormatBuffer(state, format, wordAndHalf)), FormatRun(format, {{0x00001234}}));
  }
}

TEST(FormatBuffer, OutputBlockIsReusedOnceWarm) {
  // Long fields on purpose: counts of -32768, and one repeated channel so that All Channels writes
  // a row for every word.
  const std::vector<std::uint8_t> bytes = Bytes(Words(7680, 0x7FFF8000));
  for (const std::uint8_t format : {format::lfSingleSample, format::lfAllChannels, format::lfClearAll}) {
    FormatState state;
    const std::uint8_t* first = FormatBuffer(state, format, bytes).data();
    const std::size_t capacity = state.Block.Capacity();
    // The state is not reset, so All Channels line numbers grow from four digits to five, up to
    // 30719, and must still fit the first block.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FormatBuffer(state, format, bytes).data(), first);
    EXPECT_EQ(state.Block.Capacity(), capacity);
  }
}

}  // namespace
}  // namespace logging
