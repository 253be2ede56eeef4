#pragma once

// The system's dialogs for choosing a log file to open and a PNG file to
// export to, with the forms and ending of the command table.

#include <optional>
#include <string>
#include <vector>

#include "viewer/common/ViewerCommands.h"

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

// `forms` as the dialog takes them: pairs of a name and its patterns
// ("*" and an ending; "*.*" for every file), each ended by a null, the
// whole ended by a second.
std::wstring FilterOf(const std::vector<DialogForm>& forms);

// The path chosen (UTF-8), or none when the operator cancelled.
std::optional<std::string> ChooseLogFile(HWND owner);
std::optional<std::string> ChoosePngFile(HWND owner);

}  // namespace viewer::win32
