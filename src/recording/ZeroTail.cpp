#include "recording/ZeroTail.h"

#include <cstring>

namespace recording {

std::size_t TrailingZeroBytes(std::span<const std::uint8_t> bytes, std::size_t unit) {
  std::size_t end = bytes.size();
  // Eight bytes at a time: a file of nothing but zeros is read to its end.
  while (end >= 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes.data() + end - 8, 8);
    if (eight != 0) break;
    end -= 8;
  }
  while (end > 0 && bytes[end - 1] == 0) --end;
  const std::size_t zeros = bytes.size() - end;
  return zeros - zeros % unit;
}

}  // namespace recording
