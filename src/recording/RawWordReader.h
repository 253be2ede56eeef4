#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Env.h"

namespace recording {

// A Raw recording's words read in order from a file read from its start,
// as logconvert reads its input (a pipe as well as a disk file): buffers of
// whole words as far as the input reaches, and at its end the part of a
// word that a cut left behind the last whole one. Only the last buffer
// comes back short. One owner; the file outlives this.
class RawWordReader {
 public:
  // `ahead`: the input's first bytes, read already to look at its start
  // (copied); they come first. `limit`: no bytes past this many are read
  // (a disk file as far as it reached when opened).
  RawWordReader(platform::ReadableFile& in, std::span<const std::uint8_t> ahead,
                std::optional<std::uint64_t> limit = std::nullopt);

  // Fills `buffer` as far as the input reaches and returns its whole
  // words; fewer bytes than `buffer` holds only at the end, and then Ended()
  // and Partial() tell what followed the last whole word. Throws what the
  // file's Read throws.
  std::span<const std::uint8_t> Next(std::span<std::uint8_t> buffer);

  bool Ended() const noexcept { return ended_; }
  // After the end: the bytes of a word cut off, fewer than 4 (they lie in
  // the last buffer Next filled).
  std::span<const std::uint8_t> Partial() const noexcept { return partial_; }
  // The bytes of whole words returned so far.
  std::uint64_t WordBytes() const noexcept { return wordBytes_; }

 private:
  platform::ReadableFile& in_;
  std::vector<std::uint8_t> ahead_;
  std::size_t aheadTaken_ = 0;
  std::optional<std::uint64_t> limit_;
  std::uint64_t read_ = 0;
  std::uint64_t wordBytes_ = 0;
  std::span<const std::uint8_t> partial_;
  bool ended_ = false;
};

}  // namespace recording
