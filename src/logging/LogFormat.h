#pragma once

#include <cstdint>
#include <string_view>

namespace logging {

// The log format codes of a run. Codes above lfClearAll are not formats:
// they get a file without extension text or header, and the writer refuses them.
inline constexpr std::uint8_t lfNone = 0;
inline constexpr std::uint8_t lfRaw = 1;
inline constexpr std::uint8_t lfSingleSample = 2;
inline constexpr std::uint8_t lfAllChannels = 3;
inline constexpr std::uint8_t lfClearAll = 4;

constexpr bool IsTextFormat(std::uint8_t logFormat) {
  return logFormat >= lfSingleSample && logFormat <= lfClearAll;
}

// Text that ends a log file's name, beginning with a space; empty for
// lfNone and for codes above lfClearAll.
std::string_view ExtensionText(std::uint8_t logFormat);

// The line written first in a log file, CR LF included; empty when the
// format has none.
std::string_view HeaderLine(std::uint8_t logFormat);

}  // namespace logging
