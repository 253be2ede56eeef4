#pragma once

#include <atomic>
#include <cstdint>

namespace platform::posix {

// The record's flags are shared between the program's threads and the
// board library's; they are read and written atomically in place.
inline std::atomic_ref<std::uint32_t> Field(std::uint32_t& field) { return std::atomic_ref<std::uint32_t>(field); }

inline std::uint32_t Load(const std::uint32_t& field) {
  // atomic_ref needs a non-const reference; loading does not modify.
  return Field(const_cast<std::uint32_t&>(field)).load(std::memory_order_acquire);
}

}  // namespace platform::posix
