#pragma once

#include <span>
#include <string_view>

#include "LogconvertOptions.h"
#include "platform/Env.h"
#include "recording/RawWordReader.h"

namespace logconvert {

// The whole program for the arguments after its name (UTF-8): help,
// version, a conversion or a check of files on `env`, errors reported on
// standard error.
// Returns the exit status: 0 done (a check: sound), 1 a file could not be
// read or written, 2 wrong arguments, 3 a check found damage or found
// nothing recorded, or a conversion left out a word cut off at the end.
// main() (main.cpp) gets the arguments to it from the platform.
int Main(std::span<const std::string_view> args, platform::Env& env);

// Converts options.Input as `options` asks, reading and writing on `env`,
// and returns what it left out at the input's end. Throws RunError,
// platform::FileError (reading the input, writing the output) and
// UsageError.
recording::LeftAtEnd Run(const Options& options, platform::Env& env);

}  // namespace logconvert
