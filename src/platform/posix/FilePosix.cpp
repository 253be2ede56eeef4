#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileError.h"
#include "platform/posix/UniqueFd.h"
#include "platform/posix/WriteAll.h"

namespace platform {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// The descriptor a File holds, handed to the owner that closes it.
posix::UniqueFd Owned(std::intptr_t handle) noexcept { return posix::UniqueFd(Fd(handle)); }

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
std::uint32_t NoSuchFileCode() noexcept { return ENOENT; }

std::string FullPath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return name;
  std::string full = cwd;
  if (full.back() != '/') full += '/';
  return full + name;
}

File::~File() { Owned(handle_).Reset(); }

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Owned(handle_).Reset();
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
  }
  return *this;
}

File File::CreateNew(const std::string& name) {
  const std::string path = FullPath(name);
  posix::UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) {
    if (errno == EEXIST) return File();
    throw CreateError(Code(errno), path);
  }
  // The file is new and ours, so the lock is only refused if somebody raced
  // to lock it between create and lock: report that rather than share it.
  // A file system without locks (some network and FUSE ones) is no reason
  // to lose the run: the lock only informs cooperating programs.
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && !NoLockSupport(errno)) throw CreateError(Code(errno), path);
  return File(fd.Release(), path);
}

File File::OpenRead(const std::string& name) {
  const std::string path = FullPath(name);
  posix::UniqueFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw OpenError(Code(errno), path);
  struct stat st {};
  if (::fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw OpenError(Code(EISDIR), path);
  }
  return File(fd.Release(), path);
}

void File::Write(std::span<const std::uint8_t> bytes) {
  const int fd = Fd(handle_);
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  const posix::WriteAllResult result = posix::WriteAll(fd, bytes);
  if (result.Error == 0) return;
  // A full disk usually takes part of the block first: give it back.
  if (result.Written > 0 && start >= 0 && ::ftruncate(fd, start) == 0) ::lseek(fd, start, SEEK_SET);
  throw IoError(result.Error, "writing", path_);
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

bool File::Deleted() const {
  struct stat st {};
  if (::fstat(Fd(handle_), &st) != 0) FailIo("reading", path_, errno);
  // Removing its folder (rm -r) unlinks the file first.
  return st.st_nlink == 0;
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
  posix::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) FailIo("syncing", folder, errno);
  int err = 0;
  while (::fsync(fd.Get()) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot sync a folder at all; their entries are
    // as durable as they will get.
    if (errno != EINVAL && errno != EROFS) err = errno;
    break;
  }
  if (err != 0) FailIo("syncing", folder, err);
}

void File::Close() {
  if (!IsOpen()) return;
  // close() releases the lock; a failure here can mean lost data (NFS, quota).
  const int err = Owned(std::exchange(handle_, kNoHandle)).Close();
  if (err != 0 && err != EINTR) FailIo("closing", path_, err);
}

}  // namespace platform
