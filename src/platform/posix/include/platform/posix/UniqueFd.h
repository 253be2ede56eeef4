#pragma once

#include <unistd.h>

#include <cerrno>

#include "platform/OwnedHandle.h"

namespace platform::posix {

struct FileDescriptors {
  using Handle = int;
  static constexpr int kNone = -1;
  static bool Valid(int fd) noexcept { return fd >= 0; }
  // errno when close() failed (a lost write on NFS, a quota). close() is
  // never retried, as Linux has freed the number by then.
  static int Close(int fd) noexcept { return ::close(fd) == 0 ? 0 : errno; }
};

// An owned file descriptor; false when it holds none (-1, as a failed open
// returns).
using UniqueFd = OwnedHandle<FileDescriptors>;

}  // namespace platform::posix
