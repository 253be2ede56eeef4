#pragma once

// A slow, plainly written formatter that the fuzzer holds the fast one to.
// It shares no code with logging/: one word at a time, decoded field by
// field, with std::string and std::to_string building every line.

#include <cstdint>
#include <span>
#include <string>

namespace reference {

// What runs on from one buffer to the next.
struct State {
  std::int32_t LineNum = 0;
  std::int32_t PrevCh = -2;  // channel of the previous word, -2 when it was invalid
  std::int32_t RefCh = -2;   // the same for the word before that
};

// The bytes that `logFormat` writes for `buffer`: for Raw the buffer's own
// bytes; for None and the codes above Clear All nothing.
std::string FormatBuffer(State& state, std::uint8_t logFormat, std::span<const std::uint8_t> buffer);

}  // namespace reference
