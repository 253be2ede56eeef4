// What logconvert --check reads a recording with, fed the same bytes in
// pieces of every size: the lines it splits out and the zeros it holds
// back at the end must not depend on where the pieces end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recording/TextLineSplitter.h"
#include "recording/ZeroTail.h"

namespace {

// Two helpers drive the readers piece by piece and gather what they hand out: Split for
// TextLineSplitter's lines, FeedInPieces for ZeroTail's bytes. The table tests run each input at a
// range of piece sizes and compare every result with one fixed answer, so a result that shifts
// with the piece size fails. A separate test has the callbacks return false to end a Feed early,
// and the last one calls TrailingZeroBytes directly on whole buffers. Each helper call builds its
// own reader, so no state carries from one piece size to the next.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What the splitter made of `text` fed in pieces of `piece` bytes: the lines
// with "<too long>" for each one passed over, then "<rest>" and the rest.
std::vector<std::string> Split(std::string_view text, std::size_t piece, std::size_t longest) {
  recording::TextLineSplitter splitter(longest);
  std::vector<std::string> out;
  // Empty text never enters the loop, so its case checks a splitter that was never fed.
  for (std::size_t at = 0; at < text.size(); at += piece) {
    splitter.Feed(
        Bytes(text.substr(at, piece)),
        [&](std::string_view line) {
          // Copied into a string of its own, so the list does not lean on the view after the
          // callback returns.
          out.emplace_back(line);
          return true;
        },
        [&] {
          out.emplace_back("<too long>");
          return true;
        });
  }
  // Pushed even when the rest is empty, so a leftover that should not be there shows up as a
  // mismatch.
  out.push_back("<rest>" + std::string(splitter.Rest()));
  return out;
}

TEST(logconvert_reading, LinesAreTheSameWhereverThePiecesEnd) {
  // Lines of up to 9 bytes are kept, 10 or more are too long.
  const struct {
    const char* What;
    std::string Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {"lines and a rest", "ab\r\n\ncd\nef", {"ab\r", "", "cd", "<rest>ef"}},
      {"the longest kept and the shortest passed over", "123456789\n1234567890\nx\n",
       {"123456789", "<too long>", "x", "<rest>"}},
      {"a long line at the end", "a\n12345678901234567890", {"a", "<too long>", "<rest>"}},
      {"long lines one after another", "12345678901\n12345678901234\n\n", {"<too long>", "<too long>", "", "<rest>"}},
      {"nothing", "", {"<rest>"}},
  };
  for (const auto& c : cases) {
    // At the text's full size and one byte beyond, a single Feed takes it all; at 1, every CR, LF
    // and length limit falls on a piece's edge.
    for (std::size_t piece = 1; piece <= c.Text.size() + 1; ++piece) {
      SCOPED_TRACE(std::string(c.What) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(Split(c.Text, piece, 10), c.Lines);
    }
  }
}

// A callback's false must make Feed return false and keep later lines from being delivered: "b"
// never reaches the list in either half.
TEST(logconvert_reading, ALineOrALongLineThatStopsTheSplitterStopsIt) {
  recording::TextLineSplitter splitter(10);
  std::vector<std::string> out;
  const auto line = [&](std::string_view text) {
    out.emplace_back(text);
    return text != "stop";
  };
  const auto tooLong = [&] {
    out.emplace_back("<too long>");
    return false;
  };
  EXPECT_FALSE(splitter.Feed(Bytes("a\nstop\nb\n"), line, tooLong));
  EXPECT_EQ(out, (std::vector<std::string>{"a", "stop"}));
  // A fresh splitter, so the second half does not depend on the state the stopped one was left in.
  recording::TextLineSplitter again(10);
  out.clear();
  EXPECT_FALSE(again.Feed(Bytes("a\n12345678901\nb\n"), line, tooLong));
  EXPECT_EQ(out, (std::vector<std::string>{"a", "<too long>"}));
  EXPECT_TRUE(again.Rest().empty());
}

// PassedCount is the reader's own tally, kept apart from the bytes really received so that the two
// can be checked against each other.
struct Held {
  std::vector<std::uint8_t> Passed;
  std::uint64_t Tail = 0;
  std::uint64_t PassedCount = 0;
};

Held FeedInPieces(const std::vector<std::uint8_t>& bytes, std::size_t unit, std::size_t piece) {
  recording::ZeroTail tail(unit);
  Held held;
  const auto take = [&](std::span<const std::uint8_t> got) {
    held.Passed.insert(held.Passed.end(), got.begin(), got.end());
  };
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    // Unlike string_view's substr, subspan does not clamp its count, so the last piece's length
    // must be cut to what remains.
    tail.Feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)), take);
  }
  // The piece held goes on, cut short before its zeros.
  tail.End(false, take);
  // Read after End, which may still hand bytes to take.
  held.Tail = tail.Held();
  held.PassedCount = tail.Passed();
  return held;
}

TEST(logconvert_reading, ZerosAreHeldBackOnlyAtTheEnd) {
  const auto make = [](std::initializer_list<std::uint8_t> head, std::size_t zeros,
                       std::initializer_list<std::uint8_t> after = {}) {
    std::vector<std::uint8_t> bytes(head);
    bytes.insert(bytes.end(), zeros, std::uint8_t{0});
    bytes.insert(bytes.end(), after);
    return bytes;
  };
  const struct {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    std::size_t Unit;
    // In bytes, not units: 5 bytes and 23 zeros make 28, the second word is 9, 0, 0, 0, and so 20
    // are held back.
    std::size_t Tail;
  } cases[] = {
      {"words, then zero words", make({1, 2, 3, 4, 0, 0, 0, 5}, 20), 4, 20},
      // A word whose high bytes are zero is no zero word.
      {"a word ending in zero bytes", make({1, 2, 3, 4, 9}, 23), 4, 20},
      {"zeros, then a word", make({1, 2, 3, 4}, 20, {0, 0, 0, 7}), 4, 0},
      {"zeros alone", make({}, 40), 4, 40},
      {"no zeros", make({1, 2, 3, 4, 5, 6, 7, 8}, 0), 4, 0},
      {"text, then NUL bytes", make({'a', '\n'}, 13), 1, 13},
      {"NUL bytes inside text", make({'a'}, 13, {'\n'}), 1, 0},
      {"nothing", make({}, 0), 1, 0},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> before(c.Bytes.begin(), c.Bytes.end() - static_cast<std::ptrdiff_t>(c.Tail));
    // Pieces grow by whole units, so no word is split between two Feed calls; these cases do not
    // cover split words.
    for (std::size_t piece = c.Unit; piece <= c.Bytes.size() + c.Unit; piece += c.Unit) {
      SCOPED_TRACE(std::string(c.What) + ", pieces of " + std::to_string(piece));
      const Held held = FeedInPieces(c.Bytes, c.Unit, piece);
      EXPECT_EQ(held.Tail, c.Tail);
      EXPECT_EQ(held.Passed, before);
      EXPECT_EQ(held.PassedCount, before.size());
    }
  }
}

TEST(logconvert_reading, TrailingZerosCountWholeUnits) {
  const struct {
    std::vector<std::uint8_t> Bytes;
    std::size_t Unit;
    // Also in bytes: 1 and eleven zeros in units of 4 give 8, as the first word's three zeros
    // belong to a word that is not zero.
    std::size_t Zeros;
  } cases[] = {
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 10},
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 8},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 17},
      {{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 8},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1, 7},
      {{0, 0, 0, 5}, 4, 0},
      {{}, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Bytes) + " in units of " + std::to_string(c.Unit));
    EXPECT_EQ(recording::TrailingZeroBytes(c.Bytes, c.Unit), c.Zeros);
  }
}

}  // namespace
