#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace logging {

// A reusable byte block that a buffer's text is built in. It only grows,
// so once it has seen the run's buffer size no further allocation happens.
class OutputBlock {
 public:
  // Room that writers may overrun past the last byte they keep: the fast
  // formatters store whole 8-byte words and trim afterwards.
  static constexpr std::size_t kSlack = 64;

  // Makes at least `bytes` (+ kSlack) writable; contents are not kept.
  std::uint8_t* Reserve(std::size_t bytes);
  std::size_t Capacity() const noexcept { return capacity_; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t capacity_ = 0;
};

// What the conversion carries from one buffer to the next for a whole run:
// line numbers and channel checks run on across buffer boundaries.
// Used by the writer's thread only.
struct FormatState {
  // All Channels: number of the next row or INVALID line. Clear All: number
  // of the next word's line. Wraps in two's complement.
  std::int32_t LineNum = 0;
  // Channel of the previous word, and of the word two places back; -2 when
  // that word was invalid. Moved by Single Sample and Clear All only.
  std::int32_t PrevCh = -2;
  std::int32_t RefCh = -2;
  // (The pending All Channels row needs no place here: a row never spans
  // two buffers, so it is always empty between them.)

  // Where text blocks are built; reused for every buffer of the run.
  OutputBlock Block;
};

}  // namespace logging
