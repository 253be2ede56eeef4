#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "logging/FormatState.h"

namespace logconvert {

// A Raw recording's buffers turned into a text form, each buffer through
// one FormatState as it arrived while recording, with the zero tail left
// out as the check leaves it out (recording::ZeroTail): a power cut can
// leave zero words where the file's size reached the disk and its data did
// not, and as channel-0 words they would pass for samples. A buffer ending
// in zero words is held back until the input says whether anything but
// zeros follows; then they were data after all and are converted in their
// own buffers, so that All Channels rows break where they did live.
class RawConversion {
 public:
  using Sink = std::function<void(std::span<const std::uint8_t>)>;

  // `write` takes each block of the output, in order.
  RawConversion(std::uint8_t format, std::size_t bufferSize, Sink write);

  // One buffer of whole words, as it was recorded: `bufferSize` bytes but
  // for the last, which may be shorter.
  void Buffer(std::span<const std::uint8_t> words);

  // The input ended. `moreData`: what followed the last whole word (part of
  // a word cut off) is not all zeros, so the zeros before it are data.
  void End(bool moreData);

  // The zero tail left out, in bytes; known after End.
  std::uint64_t ZeroTailBytes() const { return zeroTail_; }

 private:
  void Convert(std::span<const std::uint8_t> words);
  // The buffers held back are data after all: converted in order.
  void Release();

  std::uint8_t format_;
  std::size_t bufferSize_;
  Sink write_;
  logging::FormatState state_;
  // A buffer that ended in zero words; `heldData_` of its bytes come before
  // them. Empty when none is held.
  std::vector<std::uint8_t> held_;
  std::size_t heldData_ = 0;
  // Buffers of nothing but zeros after the held one (or from the start),
  // all full but perhaps the last, of `lastZerosSize_` bytes (0: full).
  std::uint64_t zeroBuffers_ = 0;
  std::size_t lastZerosSize_ = 0;
  std::uint64_t zeroTail_ = 0;
};

}  // namespace logconvert
