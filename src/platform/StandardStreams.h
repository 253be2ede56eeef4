#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Env.h"

namespace platform {

// Standard output and error, used straight through the system's handles;
// Windows' are binary: no line end is translated.

// Writes all of `bytes` to standard output. Throws FileError (Write, named
// "standard output").
void WriteStandardOutput(std::span<const std::uint8_t> bytes);

// A message on standard error, best effort (readable on a console whatever
// its code page).
void WriteStandardError(std::string_view text);

bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// What standard output leads to; Missing when that cannot be told.
FileFacts StandardOutputFacts();

// The C library's stdout passes bytes through as they are: Windows' text
// mode would turn each LF of a CR LF line end into CR LF again. Nothing to
// do on POSIX.
void MakeStandardOutputBinary();

}  // namespace platform
