// A Raw file's words read in order, as logconvert reads its input: the
// bytes read ahead first, buffers of whole words however the input hands
// its bytes over, a limit, and the part of a word cut off at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "recording/RawWordReader.h"

namespace {

// An input that hands over at most `chunk` bytes a read, as a pipe may.
class ChunkedInput final : public platform::ReadableFile {
 public:
  ChunkedInput(std::vector<std::uint8_t> bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  const std::string& Path() const noexcept override { return path_; }
  std::size_t Read(std::span<std::uint8_t> into) override {
    // The smallest of the room given, the chunk and what is left: with 16 bytes of room and a
    // chunk of 3, a read gives 3. Once `at_` reaches the end the count is 0, which tells the
    // reader that the input is over.
    const std::size_t count = std::min({into.size(), chunk_, bytes_.size() - at_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
    at_ += count;
    return count;
  }
  std::uint64_t Size() const override { return bytes_.size(); }
  platform::FileFacts Facts() const override { return {}; }

 private:
  const std::string path_ = "input";
  std::vector<std::uint8_t> bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

// The step of 7 is odd, so values repeat only after 256 bytes. Within the at most 67 bytes used
// here each value is distinct, and a byte lost, doubled or moved shows in the comparison.
std::vector<std::uint8_t> Bytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

TEST(RawWordReader, GivesWholeWordsInFullBuffersAndThePartOfAWordLeftAtTheEnd) {
  const struct {
    const char* Name;
    std::size_t Size;
    std::size_t Ahead;
    std::size_t Chunk;
    // The limit counts bytes and may fall inside a word: 30 gives 28 bytes of whole words and 2 of
    // a word cut off.
    std::optional<std::uint64_t> Limit;
    std::size_t Buffer;
    std::size_t Words;    // bytes of whole words read
    std::size_t Partial;  // bytes of a word cut off
  } cases[] = {
      {"whole buffers", 64, 0, 1000, std::nullopt, 16, 64, 0},
      {"a word cut off", 67, 0, 1000, std::nullopt, 16, 64, 3},
      {"read in small pieces", 67, 0, 3, std::nullopt, 16, 64, 3},
      {"read ahead first", 67, 10, 5, std::nullopt, 16, 64, 3},
      {"read ahead past a buffer", 50, 40, 1000, std::nullopt, 16, 48, 2},
      {"limited inside a word", 67, 0, 1000, 30, 16, 28, 2},
      {"limited at a buffer's end", 67, 0, 1000, 32, 16, 32, 0},
      {"empty", 0, 0, 1000, std::nullopt, 16, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint8_t> bytes = Bytes(c.Size);
    // The input holds only what follows the first `Ahead` bytes; the reader gets those separately,
    // as a span into `bytes`, which is declared first and so outlives the reader.
    ChunkedInput input(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(c.Ahead), bytes.end()),
                       c.Chunk);
    recording::RawWordReader words(input, std::span(bytes).first(c.Ahead), c.Limit);
    std::vector<std::uint8_t> buffer(c.Buffer);
    std::vector<std::uint8_t> read;
    std::size_t shortBuffers = 0;
    while (!words.Ended()) {
      const std::span<const std::uint8_t> got = words.Next(buffer);
      ASSERT_EQ(got.size() % 4, 0u);
      if (got.size() < buffer.size()) ++shortBuffers;
      read.insert(read.end(), got.begin(), got.end());
    }
    // Only the last buffer may be short, even when the input gives 3 bytes a read. With the limit
    // of 30, the buffers hold 16 and then 12 bytes.
    EXPECT_LE(shortBuffers, 1u);
    EXPECT_EQ(words.WordBytes(), c.Words);
    // This must stop the case on a mismatch, since `std::equal` below takes its length from `read`
    // alone and could run past the end of `bytes`.
    ASSERT_EQ(read.size(), c.Words);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin()));
    const std::span<const std::uint8_t> partial = words.Partial();
    ASSERT_EQ(partial.size(), c.Partial);
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.Words)));
    // Asking again after the end gives nothing, not the partial word.
    EXPECT_TRUE(words.Next(buffer).empty());
  }
}

// The reader's last argument sets the word size to 1, so the 3 bytes left after four buffers of 16
// come out as data, where four-byte words would leave them as a partial word.
TEST(RawWordReader, ReadsATextFormInWordsOfOneByteWithNoneCutOff) {
  const std::vector<std::uint8_t> bytes = Bytes(67);
  ChunkedInput input(std::vector<std::uint8_t>(bytes.begin() + 10, bytes.end()), 5);
  recording::RawWordReader words(input, std::span(bytes).first(10), std::nullopt, 1);
  std::vector<std::uint8_t> buffer(16);
  std::vector<std::uint8_t> read;
  while (!words.Ended()) {
    const std::span<const std::uint8_t> got = words.Next(buffer);
    read.insert(read.end(), got.begin(), got.end());
  }
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(words.WordBytes(), bytes.size());
  EXPECT_TRUE(words.Partial().empty());
}

}  // namespace
