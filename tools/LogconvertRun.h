#pragma once

#include "LogconvertOptions.h"

namespace logconvert {

// Converts options.Input as `options` asks. Throws RunError,
// platform::FileError (reading) and UsageError.
void Run(const Options& options);

}  // namespace logconvert
