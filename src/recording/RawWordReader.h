#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Env.h"
#include "recording/ZeroTail.h"

namespace recording {

// Reads until `into` is full or the input ends; returns the bytes read. A
// read may return less than asked (a pipe, a file still growing), so one
// call is not enough to fill a buffer.
inline std::size_t ReadFull(platform::ReadableFile& in, std::span<std::uint8_t> into) {
  std::size_t got = 0;
  while (got < into.size()) {
    const std::size_t n = in.Read(into.subspan(got));
    if (n == 0) break;
    got += n;
  }
  return got;
}

// A Raw recording's words read in order from a file read from its start,
// as logconvert reads its input (a pipe as well as a disk file): buffers of
// whole words as far as the input reaches, and at its end the part of a
// word that a cut left behind the last whole one. Only the last buffer
// comes back short. A text form is read the same way in words of one byte,
// none of them ever cut. One owner; the file outlives this.
class RawWordReader {
 public:
  // `ahead`: the input's first bytes, read already to look at its start
  // (copied); they come first. `limit`: no bytes past this many are read
  // (a disk file as far as it reached when opened). `unit`: a word's bytes.
  RawWordReader(platform::ReadableFile& in, std::span<const std::uint8_t> ahead,
                std::optional<std::uint64_t> limit = std::nullopt, std::size_t unit = 4);

  // Fills `buffer` as far as the input reaches and returns its whole
  // words; fewer bytes than `buffer` holds only at the end, and then Ended()
  // and Partial() tell what followed the last whole word. Throws what the
  // file's Read throws.
  std::span<const std::uint8_t> Next(std::span<std::uint8_t> buffer);

  bool Ended() const noexcept { return ended_; }
  // After the end: the bytes of a word cut off, fewer than a word's (they
  // lie in the last buffer Next filled).
  std::span<const std::uint8_t> Partial() const noexcept { return partial_; }
  // The bytes of whole words returned so far.
  std::uint64_t WordBytes() const noexcept { return wordBytes_; }
  std::size_t Unit() const noexcept { return unit_; }

 private:
  platform::ReadableFile& in_;
  std::vector<std::uint8_t> ahead_;
  std::size_t aheadTaken_ = 0;
  std::optional<std::uint64_t> limit_;
  std::size_t unit_;
  std::uint64_t read_ = 0;
  std::uint64_t wordBytes_ = 0;
  std::span<const std::uint8_t> partial_;
  bool ended_ = false;
};

// What reading a recording to its end left out there, the words before
// being read all the same: the part of a word cut off at the end, and the
// zero words before it, what a power cut can leave (ZeroTail).
struct LeftAtEnd {
  std::size_t PartialBytes = 0;
  std::uint64_t ZeroTailBytes = 0;
  // Every byte is zero, and there is at least one.
  bool OnlyZeros = false;
};

// Reads `words` to its end, `buffer` at a time, and passes the words to
// `take` bar the zero tail, as logconvert's check and conversion both read
// their input; `afterEach` is called after each buffer. The zero words are
// data after all when the part of a word cut off after them is not zeros.
template <typename Take, typename AfterEach>
LeftAtEnd ReadToEnd(RawWordReader& words, std::span<std::uint8_t> buffer, Take&& take, AfterEach&& afterEach) {
  ZeroTail tail(words.Unit());
  while (!words.Ended()) {
    tail.Feed(words.Next(buffer), take);
    afterEach();
  }
  const std::span<const std::uint8_t> partial = words.Partial();
  const bool partialZeros = TrailingZeroBytes(partial, 1) == partial.size();
  tail.End(!partialZeros, take);
  const bool onlyZeros = words.WordBytes() + partial.size() > 0 && tail.Passed() == 0 && partialZeros;
  return LeftAtEnd{partial.size(), tail.Held(), onlyZeros};
}

}  // namespace recording
