#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace logconvert {

// The board's usual DMA buffer size.
inline constexpr std::size_t kDefaultBufferSize = 30720;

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

// "<name> Raw.bin" becomes "<name>" + the format's extension text; any other
// name gets the extension text appended.
std::string DerivedOutputName(std::string_view input, std::uint8_t format);

std::string_view UsageText();

}  // namespace logconvert
