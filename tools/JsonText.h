#pragma once

#include <string>
#include <string_view>

namespace logconvert {

// `text` (UTF-8) as a JSON string literal, quotes included: quote,
// backslash and control characters escaped, and every byte that is not
// part of well-formed UTF-8 (a Linux file name need not be) replaced by
// U+FFFD, so that the result is always valid JSON.
std::string JsonString(std::string_view text);

}  // namespace logconvert
