/*
 * Builds a JSON string literal from bytes that may not be valid UTF-8, taking one character or one
 * bad byte per step.
 */
#include "JsonText.h"

#include <cstdint>

namespace logconvert {
namespace {

// The six ASCII characters of the JSON escape, not the encoded character itself.
constexpr std::string_view kReplacement = "\\uFFFD";

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  // Through uint8_t, since a plain char may be signed and bytes from 0x80 up would compare as
  // negative.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Checks the bound first, so a sequence cut off by the end of the text gives 0.
  const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0u) == 0x80u; };
  const std::uint8_t lead = byte(0);
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) > 0x9F) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  while (!text.empty()) {
    const auto c = static_cast<std::uint8_t>(text[0]);
    std::size_t taken = 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xFu];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8Length(text); length > 0) {
      out += text.substr(0, length);
      taken = length;
    } else {
      // Skips one byte only: a cut-off E2 82 becomes two replacements.
      out += kReplacement;
    }
    text.remove_prefix(taken);
  }
  return out + "\"";
}

}  // namespace logconvert
