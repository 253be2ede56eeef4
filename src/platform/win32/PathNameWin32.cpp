#include "platform/PathName.h"

namespace platform {

// Either slash separates; a drive's colon ends the drive ("C:run Raw.bin").
std::string_view FileNamePart(std::string_view path) {
  const auto separator = path.find_last_of("/\\:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace platform
