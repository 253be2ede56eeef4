#pragma once

#include <string_view>

namespace platform {

// The last component of a path: what follows the last separator of the
// system ('/'; on Windows either slash, or a drive's colon).
std::string_view FileNamePart(std::string_view path);

}  // namespace platform
