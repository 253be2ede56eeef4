#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Env.h"
#include "platform/FileError.h"
#include "platform/Mutex.h"
#include "platform/SystemFiles.h"
#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

std::uint32_t Code(int err) { return static_cast<std::uint32_t>(err); }

// Writes all of `bytes` to `fd`, however many write calls that takes (a
// pipe or a signal can cut one short); an interrupted call is made again.
WriteAllResult WriteAll(int fd, std::span<const std::uint8_t> bytes) noexcept {
  WriteAllResult result;
  while (result.Written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + result.Written, bytes.size() - result.Written);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.Error = static_cast<std::uint32_t>(errno);
      break;
    }
    result.Written += static_cast<std::size_t>(n);
  }
  return result;
}

std::int64_t Nanoseconds(const struct timespec& t) noexcept {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileTimes TimesOf(const struct stat& st) noexcept { return {Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)}; }

// What stat() or fstat() told of a file.
FileFacts StatFacts(const struct stat& st) noexcept {
  const FileKind kind = S_ISREG(st.st_mode)   ? FileKind::Disk
                        : S_ISDIR(st.st_mode) ? FileKind::Directory
                                              : FileKind::Other;
  return {kind, 0, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, TimesOf(st)};
}

// The errors flock gives where the file system cannot lock at all, as
// opposed to a lock held by someone else (EWOULDBLOCK). ENOTSUP is
// EOPNOTSUPP on Linux, not everywhere.
bool NoLockSupport(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOTSUP; }

// What fstat() tells of the open file, or FileError ("reading").
struct stat StatOf(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw IoError(Code(errno), "reading", path);
  return st;
}

// The log file.
class LogFile final : public OpenFile<WritableFile, posix::UniqueFd> {
 public:
  using OpenFile::OpenFile;

  // The file is open for appending (O_APPEND): every write goes to its end
  // as it is then, wherever another program has cut it.
  void Append(std::span<const std::uint8_t> bytes) override {
    const int fd = handle_.Get();
    const WriteAllResult result = WriteAll(fd, bytes);
    if (result.Error == 0) return;
    // A full disk usually takes part of the block first: give it back. The
    // offset is the end of the last write, so the block began that much
    // before it (an offset taken before the writes could be past a cut).
    const off_t written = static_cast<off_t>(result.Written);
    const off_t end = result.Written > 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    if (end >= written) (void)::ftruncate(fd, end - written);
    throw IoError(result.Error, "writing", path_);
  }

  void StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept override {
    // Only queues the pages for writing; the sync that follows waits for them.
    (void)::sync_file_range(handle_.Get(), static_cast<off_t>(offset), static_cast<off_t>(length),
                            SYNC_FILE_RANGE_WRITE);
  }

  void Sync() override {
    while (::fdatasync(handle_.Get()) != 0) {
      if (errno != EINTR) throw IoError(Code(errno), "syncing", path_);
    }
  }

  // Removing its folder (rm -r) unlinks the file first.
  bool Deleted() const override { return StatOf(handle_.Get(), path_).st_nlink == 0; }

  std::uint64_t Size() const override { return static_cast<std::uint64_t>(StatOf(handle_.Get(), path_).st_size); }

  void Close() override {
    // close() releases the lock; a failure here can mean lost data (NFS, quota).
    const int err = handle_.Close();
    if (err != 0 && err != EINTR) throw IoError(Code(err), "closing", path_);
  }
};

// A file read from its start.
class InputFile final : public OpenFile<ReadableFile, posix::UniqueFd> {
 public:
  using OpenFile::OpenFile;

  std::size_t Read(std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = ::read(handle_.Get(), into.data(), into.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw IoError(Code(errno), "reading", path_);
    }
  }

  std::uint64_t Size() const override { return static_cast<std::uint64_t>(StatOf(handle_.Get(), path_).st_size); }

  FileFacts Facts() const override { return StatFacts(StatOf(handle_.Get(), path_)); }
};

// A recording read at any offset.
class BlockFile final : public OpenFile<RandomAccessFile, posix::UniqueFd> {
 public:
  BlockFile(posix::UniqueFd fd, std::string path, FileIdentity identity)
      : OpenFile(std::move(fd), std::move(path)), identity_(identity) {}

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept override {
    std::size_t got = 0;
    while (got < into.size()) {
      const ssize_t n = ::pread(handle_.Get(), into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  std::uint64_t Size() const override {
    struct stat st {};
    if (::fstat(handle_.Get(), &st) != 0) throw LookupError("Cannot look up", path_, Code(errno));
    return static_cast<std::uint64_t>(st.st_size);
  }

  const FileIdentity& Identity() const noexcept override { return identity_; }

  FileTimes Times() const override {
    struct stat st {};
    if (::fstat(handle_.Get(), &st) != 0) throw LookupError("Cannot look up", path_, Code(errno));
    return TimesOf(st);
  }

  bool HeldByWriter() const noexcept override {
    // A shared lock is refused only while another open holds the
    // exclusive one; taken, it is given back at once.
    if (::flock(handle_.Get(), LOCK_SH | LOCK_NB) == 0) {
      ::flock(handle_.Get(), LOCK_UN);
      return false;
    }
    return errno == EWOULDBLOCK;
  }

  std::size_t ReadAtUncached(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept override {
    if (offset % kUncachedAlignment != 0) return 0;
    MutexLock hold(uncachedLock_);
    if (!uncachedTried_) {
      uncachedTried_ = true;
      // A new open of the same file: O_DIRECT belongs to an open file, and
      // this one's own reads go on through the cache.
      const std::string same = "/proc/self/fd/" + std::to_string(handle_.Get());
      uncached_ = posix::UniqueFd(::open(same.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
    }
    if (!uncached_) return 0;
    const std::size_t size = (into.size() + kUncachedAlignment - 1) / kUncachedAlignment * kUncachedAlignment;
    if (alignedSize_ < size) {
      aligned_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kUncachedAlignment, size)));
      alignedSize_ = aligned_ ? size : 0;
      if (!aligned_) return 0;
    }
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(uncached_.Get(), aligned_.get() + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return 0;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    got = std::min(got, into.size());
    std::memcpy(into.data(), aligned_.get(), got);
    return got;
  }

 private:
  struct FreeAligned {
    void operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }
  };

  const FileIdentity identity_;
  // The reads past the cache: their own open of the file, made at the
  // first, and the memory they land in, aligned as the system asks.
  mutable Mutex uncachedLock_;
  mutable bool uncachedTried_ GUARDED_BY(uncachedLock_) = false;
  mutable posix::UniqueFd uncached_ GUARDED_BY(uncachedLock_);
  mutable std::unique_ptr<std::uint8_t, FreeAligned> aligned_ GUARDED_BY(uncachedLock_);
  mutable std::size_t alignedSize_ GUARDED_BY(uncachedLock_) = 0;
};

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file a fatal signal has to remove. Written only while those
// signals are blocked, so the handler never sees a half-set name.
char g_tempPath[PATH_MAX];
volatile std::sig_atomic_t g_tempArmed = 0;

void RemoveTempAndDie(int sig) {
  if (g_tempArmed) ::unlink(g_tempPath);
  // Die of the signal itself, so the parent sees why we stopped.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int sig : kCleanupSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // e.g. under nohup: stay immune
    struct sigaction sa {};
    sa.sa_handler = RemoveTempAndDie;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

// Holds off the cleanup signals while the temporary file's name and its
// existence change together.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int sig : kCleanupSignals) ::sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~CleanupSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// "dir/" for "dir/name", "" for "name".
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// "dir/.name.XXXXXX" for "dir/name": same directory, so the final rename
// stays on one file system; the name is shortened to fit NAME_MAX.
std::string TempTemplate(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  std::string base = path.substr(dir.size());
  if (base.size() > 200) base.resize(200);
  return dir + "." + base + ".XXXXXX";
}

// As many links in a row as the kernel follows when opening a name.
constexpr int kMaxLinks = 40;

// `path` with the symbolic links its last component names followed, as
// opening it would: the directory entry that holds, or is to hold, the file.
// Only the last component matters, since the temporary file is made in the
// same directory as that entry and renamed within it.
std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    // Anything but a link (or nothing there) ends the chain; a name that
    // cannot be looked at fails later with the reason.
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    if (links == kMaxLinks) throw FailureError(FileFailure::Create, ELOOP, path);
    char text[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), text, sizeof text);
    if (n < 0) throw FailureError(FileFailure::Create, Code(errno), path);
    if (static_cast<std::size_t>(n) == sizeof text) throw FailureError(FileFailure::Create, ENAMETOOLONG, path);
    const std::string target(text, static_cast<std::size_t>(n));
    // A relative link is relative to the folder the link is in.
    at = target.starts_with('/') ? target : DirectoryOf(at) + target;
  }
}

// Permissions a plainly created file would get.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The result file.
class SystemOutput final : public ResultFile {
 public:
  SystemOutput(std::string path, bool replace);
  ~SystemOutput() override {
    if (!Committed()) Discard();
  }

 private:
  std::uint32_t WriteBytes(std::span<const std::uint8_t> bytes) noexcept override {
    return WriteAll(fd_.Get(), bytes).Error;
  }
  std::uint32_t WriteBytesAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) noexcept override {
    // pwrite leaves the file's offset, where the next append goes, alone.
    while (!bytes.empty()) {
      const ssize_t n = ::pwrite(fd_.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Code(errno);
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      offset += static_cast<std::uint64_t>(n);
    }
    return 0;
  }
  std::string WorkingPath() const override { return tempPath_; }
  std::uint32_t FlushFile() noexcept override { return ::fsync(fd_.Get()) == 0 ? 0 : Code(errno); }
  std::uint32_t CloseFile() noexcept override {
    const int err = fd_.Close();
    return err == EINTR ? 0 : Code(err);
  }
  Placement MoveIntoPlace(bool replace) noexcept override;

  void OpenInPlace();
  void CreateTemporary();
  Placement PlaceWithoutReplacing() noexcept;
  void Discard() noexcept;

  std::string target_;  // path_ with symbolic links followed: where the file goes
  std::string tempPath_;
  posix::UniqueFd fd_;
};

SystemOutput::SystemOutput(std::string path, bool replace) : ResultFile(std::move(path), replace) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // Opening a socket fails with a reason that names none of this.
    if (S_ISSOCK(st.st_mode)) throw FailureError(FileFailure::Socket, 0, path_);
    OpenInPlace();
  } else {
    target_ = FollowLinks(path_);
    CreateTemporary();
  }
}

void SystemOutput::OpenInPlace() {
  // No O_CREAT and no O_TRUNC: the thing is there already, and a device or
  // FIFO has nothing to truncate.
  fd_ = posix::UniqueFd(::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd_) throw FailureError(FileFailure::Open, Code(errno), path_);
  // A regular file put there since the look: written in place it would keep
  // its old tail behind the new bytes.
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) throw FailureError(FileFailure::Open, Code(errno), path_);
  if (S_ISREG(st.st_mode)) throw FailureError(FileFailure::Changed, 0, path_);
  SetInPlace();
}

void SystemOutput::CreateTemporary() {
  const std::string pattern = TempTemplate(target_);
  if (pattern.size() >= sizeof g_tempPath) throw FailureError(FileFailure::Create, ENAMETOOLONG, path_);
  if (g_tempArmed) throw std::logic_error("a second OutputFile while one is open");
  InstallSignalHandlers();
  {
    const CleanupSignalsBlocked blocked;
    std::memcpy(g_tempPath, pattern.c_str(), pattern.size() + 1);
    fd_ = posix::UniqueFd(::mkostemp(g_tempPath, O_CLOEXEC));
    if (!fd_) throw FailureError(FileFailure::CreateTemporary, Code(errno), path_);
    tempPath_ = g_tempPath;
    g_tempArmed = 1;
  }
  // mkstemp makes the file private; the output should look like any new file.
  if (::fchmod(fd_.Get(), NewFileMode()) != 0) {
    const int err = errno;
    Discard();
    throw FailureError(FileFailure::Create, Code(err), path_);
  }
}

void SystemOutput::Discard() noexcept {
  fd_.Reset();
  if (tempPath_.empty()) return;
  const CleanupSignalsBlocked blocked;
  ::unlink(tempPath_.c_str());
  g_tempArmed = 0;
  tempPath_.clear();
}

ResultFile::Placement SystemOutput::MoveIntoPlace(bool replace) noexcept {
  const CleanupSignalsBlocked blocked;
  Placement placed;
  if (replace) {
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) placed.Error = Code(errno);
  } else {
    placed = PlaceWithoutReplacing();
  }
  if (placed.Error == 0) g_tempArmed = 0;
  return placed;
}

ResultFile::Placement SystemOutput::PlaceWithoutReplacing() noexcept {
  if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
    // File systems without that flag: a hard link refuses a taken name too.
    if (::link(tempPath_.c_str(), target_.c_str()) == 0) {
      ::unlink(tempPath_.c_str());
      return {};
    }
    err = errno;
  }
  return {Code(err), err == EEXIST};
}

class SystemEnv final : public Env {
 public:
  std::unique_ptr<WritableFile> CreateNew(const std::string& name) override {
    const std::string path = FullPath(name);
    // O_APPEND: a file cut short by another program stays short as the run
    // goes on, for the writer to see, rather than growing back behind a hole
    // of zeros where the cut-off data was.
    posix::UniqueFd fd(::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno == EEXIST) return nullptr;
      throw CreateError(Code(errno), path);
    }
    // The file is new and ours, so the lock is only refused if somebody raced
    // to lock it between create and lock: report that rather than share it.
    // A file system without locks (some network and FUSE ones) is no reason
    // to lose the run: the lock only informs cooperating programs.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && !NoLockSupport(errno)) throw CreateError(Code(errno), path);
    return std::make_unique<LogFile>(std::move(fd), path);
  }

  std::string_view MemoryFileSystemOf(const std::string& path) override {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return {};
    // f_type is signed on some architectures; the magic numbers are 32 bits.
    switch (static_cast<std::uint32_t>(fs.f_type)) {
      case TMPFS_MAGIC: return "tmpfs";
      case RAMFS_MAGIC: return "ramfs";
      default: return {};
    }
  }

  void SyncFolderOf(const std::string& path) override {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    posix::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) throw IoError(Code(errno), "syncing", folder);
    while (::fsync(fd.Get()) != 0) {
      if (errno == EINTR) continue;
      // Some file systems cannot sync a folder at all; their entries are
      // as durable as they will get.
      if (errno != EINVAL && errno != EROFS) throw IoError(Code(errno), "syncing", folder);
      break;
    }
  }

  std::unique_ptr<ReadableFile> OpenRead(const std::string& name) override {
    posix::UniqueFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw FailureError(FileFailure::Open, Code(errno), name);
    struct stat st {};
    if (::fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode)) throw FailureError(FileFailure::Open, EISDIR, name);
    return std::make_unique<InputFile>(std::move(fd), FullPath(name));
  }

  std::unique_ptr<RandomAccessFile> OpenRandomAccess(const std::string& name) override {
    // O_NONBLOCK: a FIFO given by mistake is refused below instead of
    // waiting for a writer; it changes nothing for a regular file.
    posix::UniqueFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw LookupError("Cannot open", name, Code(errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw LookupError("Cannot look up", name, Code(errno));
    if (!S_ISREG(st.st_mode)) throw NotRegularFileError(ENODEV, name);
    return std::make_unique<BlockFile>(std::move(fd), name, StatFacts(st).Identity);
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path, bool replace) override {
    return std::make_unique<SystemOutput>(path, replace);
  }
};

}  // namespace

std::optional<FileIdentity> IdentityAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return StatFacts(st).Identity;
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return std::nullopt;
  throw LookupError("Cannot look up", path, Code(err));
}

Env& DefaultEnv() {
  static SystemEnv env;
  return env;
}

std::uint32_t FileExistsCode() noexcept { return EEXIST; }

std::string FullPath(const std::string& name) {
  if (name.starts_with('/')) return name;
  std::vector<char> folder(4096);
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return name;
    folder.resize(folder.size() * 2);
  }
  std::string full = folder.data();
  if (full.back() != '/') full += '/';
  return full + name;
}

// The system resolves nothing more than the current folder here.
std::string AbsolutePathName(const std::string& path) { return path.empty() ? path : FullPath(path); }

FileFacts FactsOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {FileKind::Missing, Code(errno), {}, {}};
  return StatFacts(st);
}

bool NameTaken(const std::string& path) {
  // lstat: a dangling symbolic link takes the name as well.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string_view FileNamePart(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void FailWritesPastFileSizeLimit() noexcept { ::signal(SIGXFSZ, SIG_IGN); }

void WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  const WriteAllResult result = WriteAll(STDOUT_FILENO, bytes);
  if (result.Error != 0) throw FailureError(FileFailure::Write, result.Error, "standard output");
}

void WriteStandardError(std::string_view text) {
  // Nowhere to report a failure to: what went, went.
  (void)WriteAll(STDERR_FILENO, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

FileFacts StandardOutputFacts() {
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0) return {};
  return StatFacts(st);
}

void MakeStandardOutputBinary() {}

std::string SystemReason(std::uint32_t code) {
  char text[256];
  // GNU strerror_r may return a static string instead of filling `text`.
  return ::strerror_r(static_cast<int>(code), text, sizeof text);
}

}  // namespace platform
