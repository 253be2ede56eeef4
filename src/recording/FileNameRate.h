#pragma once

#include <optional>
#include <string_view>

namespace recording {

// The sample rate that a log file's name carries ("... <rate> Hz @ ..."):
// words per second over all channels. Written by the logger in general
// format with the locale's decimal separator, so "100000", "2,5" and
// "1.5E-7" all occur. Empty when the name holds no positive finite rate.
std::optional<double> RateFromFileName(std::string_view fileName);

}  // namespace recording
