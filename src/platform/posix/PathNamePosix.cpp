/*
 * Makes a relative path absolute by prefixing the working directory, without resolving links or
 * dot segments.
 */
#include "platform/PathName.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

namespace platform {

std::string AbsolutePathName(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::vector<char> folder(4096);
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return path;
    // ERANGE means the buffer was too small: 4096 becomes 8192, then 16384.
    folder.resize(folder.size() * 2);
  }
  std::string full = folder.data();
  if (full.back() != '/') full += '/';
  return full + path;
}

}  // namespace platform
