#pragma once

// Recordings for the readers' tests, written by the logger's own formatter
// from known words, and split into the lines a reader gets.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "format/Sample.h"

namespace recording_test {

inline constexpr std::uint32_t kInvalidWord = 0x80001234u;

inline std::uint32_t Valid(unsigned channel, int counts, unsigned gain = 1) {
  return (channel << 20) | (gain << 16) | static_cast<std::uint16_t>(counts);
}

inline std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t word : words) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return bytes;
}

// The lines (without CR LF) that `form` writes for `words` in buffers of
// `bufferWords`, the header line first.
inline std::vector<std::string> LogLines(std::uint8_t form, const std::vector<std::uint32_t>& words,
                                         std::size_t bufferWords = 100) {
  std::string log(format::HeaderLine(form));
  logging::FormatState state;
  const std::vector<std::uint8_t> bytes = Bytes(words);
  for (std::size_t at = 0; at < bytes.size(); at += 4 * bufferWords) {
    const auto block = logging::FormatBuffer(
        state, form, std::span(bytes).subspan(at, std::min(4 * bufferWords, bytes.size() - at)));
    log.append(block.begin(), block.end());
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    lines.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace recording_test
