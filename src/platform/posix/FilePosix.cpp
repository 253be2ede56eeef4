#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileError.h"

namespace platform {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

std::uint32_t Code(int err) { return static_cast<std::uint32_t>(err); }

[[noreturn]] void FailIo(const char* verb, const std::string& path, int err) { throw IoError(Code(err), verb, path); }

// The errors flock gives where the file system cannot lock at all, as
// opposed to a lock held by someone else (EWOULDBLOCK).
bool NoLockSupport(int err) {
  switch (err) {
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
      return true;
    default:
      return err == ENOTSUP;  // the same as EOPNOTSUPP on Linux, not everywhere
  }
}

}  // namespace

std::uint32_t FileExistsCode() noexcept { return EEXIST; }

std::string FullPath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return name;
  std::string full = cwd;
  if (full.back() != '/') full += '/';
  return full + name;
}

File::~File() {
  if (IsOpen()) ::close(Fd(handle_));
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::close(Fd(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
  }
  return *this;
}

File File::CreateNew(const std::string& name) {
  const std::string path = FullPath(name);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return File();
    throw CreateError(Code(errno), path);
  }
  File file(fd, path);
  // The file is new and ours, so the lock is only refused if somebody raced
  // to lock it between create and lock: report that rather than share it.
  // A file system without locks (some network and FUSE ones) is no reason
  // to lose the run: the lock only informs cooperating programs.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && !NoLockSupport(errno)) throw CreateError(Code(errno), path);
  return file;
}

File File::OpenRead(const std::string& name) {
  const std::string path = FullPath(name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OpenError(Code(errno), path);
  File file(fd, path);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    throw OpenError(Code(EISDIR), path);
  }
  return file;
}

void File::Write(std::span<const std::uint8_t> bytes) {
  const int fd = Fd(handle_);
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // A full disk usually takes part of the block first: give it back.
      if (left < bytes.size() && start >= 0 && ::ftruncate(fd, start) == 0) ::lseek(fd, start, SEEK_SET);
      FailIo("writing", path_, err);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::size_t File::Read(std::span<std::uint8_t> into) {
  for (;;) {
    const ssize_t n = ::read(Fd(handle_), into.data(), into.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    FailIo("reading", path_, errno);
  }
}

std::uint64_t File::Size() const {
  struct stat st {};
  if (::fstat(Fd(handle_), &st) != 0) {
    FailIo("reading", path_, errno);
  }
  return static_cast<std::uint64_t>(st.st_size);
}

void File::Sync() {
  for (;;) {
    if (::fdatasync(Fd(handle_)) == 0) return;
    if (errno != EINTR) FailIo("syncing", path_, errno);
  }
}

void File::StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept {
  // Only queues the pages for writing; the sync that follows waits for them.
  (void)::sync_file_range(Fd(handle_), static_cast<off_t>(offset), static_cast<off_t>(length),
                          SYNC_FILE_RANGE_WRITE);
}

void SyncFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailIo("syncing", folder, errno);
  int err = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot sync a folder at all; their entries are
    // as durable as they will get.
    if (errno != EINVAL && errno != EROFS) err = errno;
    break;
  }
  ::close(fd);
  if (err != 0) FailIo("syncing", folder, err);
}

void File::Close() {
  if (!IsOpen()) return;
  const int fd = Fd(std::exchange(handle_, kNoHandle));
  // close() releases the lock; a failure here can mean lost data (NFS, quota).
  if (::close(fd) != 0 && errno != EINTR) {
    FailIo("closing", path_, errno);
  }
}

}  // namespace platform
