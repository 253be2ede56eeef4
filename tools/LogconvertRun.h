#pragma once

#include "LogconvertOptions.h"
#include "platform/Env.h"
#include "recording/RawWordReader.h"

namespace logconvert {

// Converts options.Input as `options` asks, reading and writing on `env`,
// and returns what it left out at the input's end. Throws RunError,
// platform::FileError (reading the input, writing the output) and
// UsageError.
recording::LeftAtEnd Run(const Options& options, platform::Env& env);

}  // namespace logconvert
