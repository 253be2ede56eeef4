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

}  // namespace logging
