#include "platform/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/FileError.h"
#include "platform/posix/UniqueFd.h"
#include "platform/posix/WriteAll.h"

namespace platform {
namespace {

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

[[noreturn]] void Fail(FileFailure failure, const std::string& path, int err) {
  throw FailureError(failure, static_cast<std::uint32_t>(err), path);
}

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
    if (links == kMaxLinks) Fail(FileFailure::Create, path, ELOOP);
    char text[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), text, sizeof text);
    if (n < 0) Fail(FileFailure::Create, path, errno);
    if (static_cast<std::size_t>(n) == sizeof text) Fail(FileFailure::Create, path, ENAMETOOLONG);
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

}  // namespace

class OutputFile::Impl {
 public:
  Impl(std::string path, bool replace);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  const std::string& Path() const noexcept { return path_; }
  void Write(std::span<const std::uint8_t> bytes) {
    const posix::WriteAllResult result = posix::WriteAll(fd_.Get(), bytes);
    if (result.Error != 0) throw FailureError(FileFailure::Write, result.Error, path_);
  }
  void Commit();

 private:
  void OpenInPlace();
  void CreateTemporary();
  void PlaceWithoutReplacing();
  void Discard() noexcept;

  std::string path_;    // as named, for messages
  std::string target_;  // path_ with symbolic links followed: where the file goes
  std::string tempPath_;
  bool replace_;
  bool inPlace_ = false;
  bool committed_ = false;
  posix::UniqueFd fd_;
};

OutputFile::OutputFile(std::string path, bool replace)
    : impl_(std::make_unique<Impl>(std::move(path), replace)) {}
OutputFile::~OutputFile() = default;
const std::string& OutputFile::Path() const noexcept { return impl_->Path(); }
void OutputFile::Write(std::span<const std::uint8_t> bytes) { impl_->Write(bytes); }
void OutputFile::Commit() { impl_->Commit(); }

OutputFile::Impl::Impl(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {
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

void OutputFile::Impl::OpenInPlace() {
  // No O_CREAT and no O_TRUNC: the thing is there already, and a device or
  // FIFO has nothing to truncate.
  fd_ = posix::UniqueFd(::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd_) Fail(FileFailure::Open, path_, errno);
  // A regular file put there since the look: written in place it would keep
  // its old tail behind the new bytes.
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) Fail(FileFailure::Open, path_, errno);
  if (S_ISREG(st.st_mode)) throw FailureError(FileFailure::Changed, 0, path_);
  inPlace_ = true;
}

void OutputFile::Impl::CreateTemporary() {
  const std::string pattern = TempTemplate(target_);
  if (pattern.size() >= sizeof g_tempPath) Fail(FileFailure::Create, path_, ENAMETOOLONG);
  if (g_tempArmed) throw std::logic_error("a second OutputFile while one is open");
  InstallSignalHandlers();
  {
    const CleanupSignalsBlocked blocked;
    std::memcpy(g_tempPath, pattern.c_str(), pattern.size() + 1);
    fd_ = posix::UniqueFd(::mkostemp(g_tempPath, O_CLOEXEC));
    if (!fd_) Fail(FileFailure::CreateTemporary, path_, errno);
    tempPath_ = g_tempPath;
    g_tempArmed = 1;
  }
  // mkstemp makes the file private; the output should look like any new file.
  if (::fchmod(fd_.Get(), NewFileMode()) != 0) {
    const int err = errno;
    Discard();
    Fail(FileFailure::Create, path_, err);
  }
}

OutputFile::Impl::~Impl() {
  if (!committed_) Discard();
}

void OutputFile::Impl::Discard() noexcept {
  fd_.Reset();
  if (tempPath_.empty()) return;
  const CleanupSignalsBlocked blocked;
  ::unlink(tempPath_.c_str());
  g_tempArmed = 0;
  tempPath_.clear();
}

void OutputFile::Impl::Commit() {
  if (inPlace_) {
    // No fsync: a device or FIFO has no file data of its own to flush, and
    // some refuse the call.
    if (const int err = fd_.Close(); err != 0 && err != EINTR) Fail(FileFailure::Write, path_, err);
    committed_ = true;
    return;
  }
  // Without the sync a crash soon after the rename can leave an empty file
  // under the final name on some file systems.
  if (::fsync(fd_.Get()) != 0) Fail(FileFailure::Write, path_, errno);
  if (const int err = fd_.Close(); err != 0 && err != EINTR) Fail(FileFailure::Write, path_, err);

  const CleanupSignalsBlocked blocked;
  if (replace_) {
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) Fail(FileFailure::Replace, path_, errno);
  } else {
    PlaceWithoutReplacing();
  }
  g_tempArmed = 0;
  committed_ = true;
}

void OutputFile::Impl::PlaceWithoutReplacing() {
  // The name was free when we started; a file that has appeared there since
  // must not be clobbered, so the move itself has to refuse a taken name.
  if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
    return;
  }
  int err = errno;
  if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
    // File systems without that flag: a hard link refuses a taken name too.
    if (::link(tempPath_.c_str(), target_.c_str()) == 0) {
      ::unlink(tempPath_.c_str());
      return;
    }
    err = errno;
  }
  if (err == EEXIST) Fail(FileFailure::NameTaken, path_, err);
  Fail(FileFailure::Create, path_, err);
}

}  // namespace platform
