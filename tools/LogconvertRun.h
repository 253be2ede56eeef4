#pragma once

#include <cstddef>

#include "LogconvertOptions.h"

namespace logconvert {

// Converts options.Input as `options` asks. Returns how many bytes at the
// end, part of a word cut off there, were left out (0 to 3); the words
// before them are converted and the output written all the same. Throws
// RunError, platform::FileError (reading the input, writing the output)
// and UsageError.
std::size_t Run(const Options& options);

}  // namespace logconvert
