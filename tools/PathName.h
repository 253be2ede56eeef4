#pragma once

#include <string_view>

namespace logconvert {

// The last component of a path: what follows the last separator of the
// system (tools/posix, tools/win32), where a log file's name carries its
// form and rate.
std::string_view FileNamePart(std::string_view path);

}  // namespace logconvert
