#pragma once

// The system's dialogs for choosing a log file to open and a PNG file to
// export to, and the rules they follow.

#include <optional>
#include <string>

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

// The open dialog's filter: the four log endings (" Raw.bin" and so on,
// from format::kLogForms), then every file. Pairs of a name and its
// patterns, each ended by a null, the whole ended by a second.
std::wstring LogFileFilter();
// `path` ending in ".png" (in any case), as the export writes it.
std::string WithPngEnding(const std::string& path);

// The path chosen (UTF-8), or none when the operator cancelled.
std::optional<std::string> ChooseLogFile(HWND owner);
std::optional<std::string> ChoosePngFile(HWND owner);

}  // namespace viewer::win32
