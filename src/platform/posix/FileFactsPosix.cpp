/*
 * Gathers a file's metadata by path or through an open handle, and tells whether a name is in use.
 */
#include <sys/stat.h>

#include <cerrno>

#include "StatFacts.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileFacts.h"

namespace platform {

FileFacts FactsOf(const std::string& path) {
  struct stat st {};
  // A failed lookup by path is returned as errno in Error, whereas Facts throws it as an IoError.
  if (::stat(path.c_str(), &st) != 0) {
    FileFacts facts;
    facts.Error = static_cast<std::uint32_t>(errno);
    return facts;
  }
  return posix::StatFacts(st);
}

FileFacts File::Facts() const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) throw IoError(static_cast<std::uint32_t>(errno), "reading", path_);
  return posix::StatFacts(st);
}

bool NameTaken(const std::string& path) {
  // lstat: a dangling symbolic link takes the name as well.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace platform
