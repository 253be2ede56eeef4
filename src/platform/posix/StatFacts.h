#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/Env.h"

namespace platform::posix {

// What stat() or fstat() told of a file, as FileFacts.
inline FileFacts StatFacts(const struct stat& st) noexcept {
  FileFacts facts;
  facts.Kind = S_ISREG(st.st_mode) ? FileKind::Disk : S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Other;
  facts.Identity.Volume = static_cast<std::uint64_t>(st.st_dev);
  facts.Identity.Index = static_cast<std::uint64_t>(st.st_ino);
  return facts;
}

}  // namespace platform::posix
