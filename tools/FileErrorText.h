#pragma once

#include <string>

#include "platform/FileError.h"

namespace logconvert {

// logconvert's words for a file operation that failed in the platform:
// what failed, the file as the user named it, the system's reason
// ("cannot open \"x\": No such file or directory"). An error the platform
// does not class keeps its own message.
std::string FileErrorText(const platform::FileError& error);

}  // namespace logconvert
