/*
 * Delivers input as whole words, first from the bytes already read ahead and then from the file.
 * Each Next continues where the last stopped, until a short fill marks the end.
 */
#include "recording/RawWordReader.h"

#include <algorithm>


namespace recording {

RawWordReader::RawWordReader(platform::ReadableFile& in, std::span<const std::uint8_t> ahead,
                             std::optional<std::uint64_t> limit, std::size_t unit)
    : in_(in), ahead_(ahead.begin(), ahead.end()), limit_(limit), unit_(unit) {}

std::span<const std::uint8_t> RawWordReader::Next(std::span<std::uint8_t> buffer) {
  if (ended_) return {};
  std::size_t want = buffer.size();
  // read_ never exceeds the limit, so the subtraction cannot wrap.
  if (limit_ && *limit_ - read_ < want) want = static_cast<std::size_t>(*limit_ - read_);
  const std::span<std::uint8_t> into = buffer.first(want);
  const std::size_t early = std::min(want, ahead_.size() - aheadTaken_);
  std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(aheadTaken_), early, into.begin());
  aheadTaken_ += early;
  const std::size_t got = early == want ? early : early + ReadFull(in_, into.subspan(early));
  read_ += got;
  // Only the last read can end inside a word: a short read is the end.
  const std::size_t whole = got / unit_ * unit_;
  wordBytes_ += whole;
  // Measured against the buffer, not `want`, so reaching the limit ends it too. With 4-byte words,
  // 10 bytes got return 8 and leave 2 in partial_, which points into the caller's buffer.
  if (got < buffer.size()) {
    ended_ = true;
    partial_ = buffer.subspan(whole, got - whole);
  }
  return buffer.first(whole);
}

}  // namespace recording
