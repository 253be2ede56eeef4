#include "PageCache.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/UniqueFd.h"

namespace bench {

bool DropCachedPages(const std::string& path) {
  const platform::posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  // Dirty pages are not dropped: they must reach the disk first.
  if (::fdatasync(fd.Get()) != 0) return false;
  return ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED) == 0;
}

}  // namespace bench
