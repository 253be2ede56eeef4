/*
 * Holds one read-only descriptor for the object's life and at most one mapping of it. The size
 * from CurrentSize can be handed to Remap, which drops the earlier mapping first, so pointers
 * taken from the old bytes end there.
 */
#include "viewer/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "viewer/RecordingError.h"

namespace viewer {

namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

MappedFile::MappedFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw RecordingError("It cannot be opened: " + Reason(errno) + ".");
  struct stat info {};
  // A constructor that throws never reaches the destructor, so the descriptor has to be closed by
  // hand before the throw.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw RecordingError("It is not a regular file.");
  }
}

MappedFile::~MappedFile() {
  Unmap();
  ::close(fd_);
}

std::uint64_t MappedFile::CurrentSize() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void MappedFile::Remap(std::uint64_t size) {
  Unmap();
  // mmap refuses a length of zero, so an empty file just stays unmapped.
  if (size == 0) return;
  void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) throw RecordingError("It cannot be mapped into memory: " + Reason(errno) + ".");
  map_ = static_cast<const std::uint8_t*>(map);
  mapped_ = static_cast<std::size_t>(size);
}

void MappedFile::Unmap() {
  if (map_ != nullptr) ::munmap(const_cast<std::uint8_t*>(map_), mapped_);
  map_ = nullptr;
  mapped_ = 0;
}

}  // namespace viewer
