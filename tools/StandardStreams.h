#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "FileFacts.h"

namespace logconvert {

// Standard output and error as logconvert uses them; each system has its
// own implementation (tools/posix, tools/win32). Windows' are binary: no
// line end is translated.

// Writes all of `bytes` to standard output. Throws RunError naming it.
void WriteStandardOutput(std::span<const std::uint8_t> bytes);

// A message on standard error, best effort (readable on a console whatever
// its code page).
void WriteStandardError(std::string_view text);

bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// What standard output leads to; Missing when that cannot be told.
FileFacts StandardOutputFacts();

}  // namespace logconvert
