#include "logging/OutputBlock.h"

namespace logging {

std::uint8_t* OutputBlock::Reserve(std::size_t bytes) {
  if (bytes > capacity_) {
    // Default-initialised: the formatters write every byte they hand out.
    data_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes + kSlack);
    capacity_ = bytes;
  }
  return data_.get();
}

}  // namespace logging
