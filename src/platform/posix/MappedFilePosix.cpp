/*
 * Keeps a regular file open for reading and gives access to its bytes either through a shared
 * mapping or by pread on the descriptor. The constructor opens and checks the file but maps
 * nothing; Remap then maps as many bytes as its caller asks for. view_ and mapped_ change
 * together, and a null view_ means that nothing is mapped.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/FileError.h"
#include "platform/MappedCopy.h"
#include "platform/MappedFile.h"

namespace platform {
namespace {

int Fd(std::intptr_t file) { return static_cast<int>(file); }

// "<what>: <reason>."
[[noreturn]] void Fail(int err, const std::string& what) {
  const auto code = static_cast<std::uint32_t>(err);
  throw FileError(code, what + ": " + SystemReason(code) + ".");
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityAt(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return IdentityOf(info);
  const int err = errno;
  // A missing name, or a parent that is not a folder, counts as no file; other errors throw.
  if (err == ENOENT || err == ENOTDIR) return std::nullopt;
  Fail(err, "Cannot look up " + Quoted(path));
}

MappedFile::MappedFile(const std::string& path) : path_(path) {
  // O_NONBLOCK: a FIFO given by mistake is refused below instead of
  // waiting for a writer; it changes nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail(errno, "Cannot open " + Quoted(path));
  file_ = fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first, since Close may overwrite errno. Close is called by hand because a constructor
    // that throws never runs its own destructor.
    const int err = errno;
    Close();
    Fail(err, "Cannot look up " + Quoted(path));
  }
  if (!S_ISREG(info.st_mode)) {
    Close();
    throw FileError(ENODEV, Quoted(path) + " is not a regular file.");
  }
  identity_ = IdentityOf(info);
}

std::uint64_t MappedFile::CurrentSize() const {
  struct stat info {};
  if (::fstat(Fd(file_), &info) != 0) Fail(errno, "Cannot look up " + Quoted(path_));
  return static_cast<std::uint64_t>(info.st_size);
}

void MappedFile::Remap(std::uint64_t size) {
  // The old view goes first, so after size 0 or a failure nothing is mapped and old pointers into
  // it are invalid.
  Unmap();
  if (size == 0) return;
  if (size > std::numeric_limits<std::size_t>::max()) Fail(EFBIG, "Cannot map " + Quoted(path_) + " into memory");
  void* view = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, Fd(file_), 0);
  if (view == MAP_FAILED) Fail(errno, "Cannot map " + Quoted(path_) + " into memory");
  view_ = static_cast<const std::uint8_t*>(view);
  mapped_ = size;
}

std::size_t MappedFile::ReadThrough(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept {
  std::size_t got = 0;
  // pread may deliver less than asked, so it repeats until end of file or an error. 100 bytes
  // wanted at offset 950 of a 1000-byte file give 50, then 0, and 50 is returned.
  while (got < into.size()) {
    const ssize_t n = ::pread(Fd(file_), into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void MappedFile::ExpectScatteredReads(bool scattered) const noexcept {
  // The advice belongs to the current mapping, so it has to be given again after Remap.
  if (view_ == nullptr) return;
  ::madvise(const_cast<std::uint8_t*>(view_), static_cast<std::size_t>(mapped_), scattered ? MADV_RANDOM : MADV_NORMAL);
}

void MappedFile::Prefetch(std::uint64_t offset, std::size_t size) const noexcept {
  ::posix_fadvise(Fd(file_), static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_WILLNEED);
}

void MappedFile::Unmap() noexcept {
  if (view_ != nullptr) ::munmap(const_cast<std::uint8_t*>(view_), static_cast<std::size_t>(mapped_));
  view_ = nullptr;
  mapped_ = 0;
}

void MappedFile::Close() noexcept {
  if (file_ >= 0) ::close(Fd(file_));
  // Makes a second Close do nothing. An existing view stays valid, as a mapping outlives its
  // descriptor.
  file_ = -1;
}

}  // namespace platform
