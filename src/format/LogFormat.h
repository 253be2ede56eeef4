#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace format {

// The log format codes: what the logger writes, and what a reader takes a
// file to be. Codes above lfClearAll are not formats:
// they get a file without extension text or header, and the writer refuses them.
inline constexpr std::uint8_t lfNone = 0;
inline constexpr std::uint8_t lfRaw = 1;
inline constexpr std::uint8_t lfSingleSample = 2;
inline constexpr std::uint8_t lfAllChannels = 3;
inline constexpr std::uint8_t lfClearAll = 4;

// The four forms a log file, and so a recording, can have.
inline constexpr std::array<std::uint8_t, 4> kLogForms = {lfRaw, lfSingleSample, lfAllChannels, lfClearAll};

constexpr bool IsTextFormat(std::uint8_t logFormat) {
  return logFormat >= lfSingleSample && logFormat <= lfClearAll;
}

// Text that ends a log file's name, beginning with a space; empty for
// lfNone and for codes above lfClearAll.
std::string_view ExtensionText(std::uint8_t logFormat);

// The line written first in a log file, CR LF included; empty when the
// format has none.
std::string_view HeaderLine(std::uint8_t logFormat);

// "Raw", "Single Sample", ...: a form's name for messages and titles.
std::string_view FormName(std::uint8_t logFormat);

}  // namespace format
