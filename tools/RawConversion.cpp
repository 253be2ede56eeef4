#include "RawConversion.h"

#include <utility>

#include "logging/FormatBuffer.h"
#include "recording/ZeroTail.h"

namespace logconvert {

RawConversion::RawConversion(std::uint8_t format, std::size_t bufferSize, Sink write)
    : format_(format), bufferSize_(bufferSize), write_(std::move(write)) {}

void RawConversion::Convert(std::span<const std::uint8_t> words) {
  const std::span<const std::uint8_t> block = logging::FormatBuffer(state_, format_, words);
  if (!block.empty()) write_(block);
}

void RawConversion::Buffer(std::span<const std::uint8_t> words) {
  // Only the buffer's end is looked at: one load for ordinary data.
  const std::size_t zeros = recording::TrailingZeroBytes(words, 4);
  if (zeros == words.size()) {
    if (words.empty()) return;
    ++zeroBuffers_;
    if (words.size() != bufferSize_) lastZerosSize_ = words.size();
    return;
  }
  Release();
  if (zeros == 0) {
    Convert(words);
    return;
  }
  held_.assign(words.begin(), words.end());
  heldData_ = words.size() - zeros;
}

void RawConversion::Release() {
  if (!held_.empty()) {
    Convert(held_);
    held_.clear();
    heldData_ = 0;
  }
  if (zeroBuffers_ == 0) return;
  // Zeros that turned out to be data, rare enough to be made when needed.
  const std::vector<std::uint8_t> zeros(bufferSize_);
  for (std::uint64_t i = 0; i < zeroBuffers_; ++i) {
    const bool last = i + 1 == zeroBuffers_;
    Convert(std::span(zeros).first(last && lastZerosSize_ != 0 ? lastZerosSize_ : bufferSize_));
  }
  zeroBuffers_ = 0;
  lastZerosSize_ = 0;
}

void RawConversion::End(bool moreData) {
  if (moreData) {
    Release();
    return;
  }
  zeroTail_ = (held_.empty() ? 0 : held_.size() - heldData_) + zeroBuffers_ * bufferSize_;
  if (lastZerosSize_ != 0) zeroTail_ -= bufferSize_ - lastZerosSize_;
  // The words before the tail, as the last buffer, cut short there.
  if (!held_.empty()) Convert(std::span(held_).first(heldData_));
  held_.clear();
  heldData_ = 0;
  zeroBuffers_ = 0;
  lastZerosSize_ = 0;
}

}  // namespace logconvert
