/*
 * Tells what a path leads to, whether a name is in use and what an errno value means, through
 * stat, lstat and strerror.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "FileFacts.h"

namespace logconvert {

FileFacts FactsOf(const std::string& path) {
  FileFacts facts;
  struct stat st {};
  // stat follows symbolic links, so the facts are those of the file at their end.
  if (::stat(path.c_str(), &st) != 0) {
    facts.Error = static_cast<std::uint32_t>(errno);
    return facts;
  }
  facts.Kind = S_ISREG(st.st_mode) ? FileKind::Disk : S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Other;
  // Device and inode identify a file only together: inode numbers repeat across file systems.
  facts.Volume = static_cast<std::uint64_t>(st.st_dev);
  facts.Index = static_cast<std::uint64_t>(st.st_ino);
  return facts;
}

bool NameTaken(const std::string& path) {
  // lstat: a dangling symbolic link takes the name as well.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string SystemReason(std::uint32_t code) { return std::strerror(static_cast<int>(code)); }

}  // namespace logconvert
