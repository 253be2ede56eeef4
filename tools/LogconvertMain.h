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

// What a conversion or an export left out: at the input's end, and
// whether an export lost cells it could not mark (told already).
struct Converted {
  recording::LeftAtEnd Left;
  bool Lossy = false;
};

// Converts options.Input as `options` asks, reading and writing on `env`,
// and returns what it left out. Throws RunError, platform::FileError
// (reading the input, writing the output), UsageError and NothingToExport.
Converted Run(const Options& options, platform::Env& env);

// Fails before any work if the output `path` cannot or must not be
// written: it is the input, a folder, or a name taken without `force`.
void CheckOutputPath(const std::string& path, const platform::FileFacts& input, bool force);

}  // namespace logconvert
