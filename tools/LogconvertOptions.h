#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace logconvert {

// The board's usual DMA buffer size.
inline constexpr std::size_t kDefaultBufferSize = 30720;
// Far above any buffer the board uses; keeps a mistyped size from asking for
// gigabytes (a Clear All block is ~23 times the buffer).
inline constexpr std::size_t kMaxBufferSize = 16 * 1024 * 1024;

inline constexpr std::string_view kStandardStream = "-";

struct Options {
  enum class Action { Convert, Check, Help, Version };
  Action What = Action::Convert;
  std::string Input;
  // Empty: derived from Input; kStandardStream: standard output.
  std::string Output;
  std::uint8_t Format = 0;
  std::size_t BufferSize = kDefaultBufferSize;
  bool Force = false;
  // Check: the report as JSON.
  bool Json = false;
};

// Parses the arguments after the program name. Throws UsageError.
Options ParseOptions(std::span<const std::string_view> args);

// "single", "all", "clear", their long names or codes 2-4, any case.
// Throws UsageError for anything else, the Raw format included.
std::uint8_t ParseFormat(std::string_view text);

// Decimal bytes, a positive multiple of 4 up to kMaxBufferSize. Throws UsageError.
std::size_t ParseBufferSize(std::string_view text);

// "<name> Raw.bin" becomes "<name>" + the format's extension text; any other
// name gets the extension text appended.
std::string DerivedOutputName(std::string_view input, std::uint8_t format);

std::string_view UsageText();

}  // namespace logconvert
