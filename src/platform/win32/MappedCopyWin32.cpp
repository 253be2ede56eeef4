#include <cstring>

#include "platform/MappedCopy.h"

namespace platform {

// Nothing to guard against here: Windows refuses to cut a file short
// (SetEndOfFile fails with ERROR_USER_MAPPED_FILE) while any view of it is
// mapped, so the pages of a view never lose their file and a plain copy
// cannot fault.
std::size_t CopyFromView(std::span<std::uint8_t> into, const std::uint8_t* from, const std::uint8_t*,
                         const std::uint8_t*) {
  if (!into.empty()) std::memcpy(into.data(), from, into.size());
  return into.size();
}

}  // namespace platform
