#include "platform/OutputFile.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "platform/FileError.h"
#include "platform/FileFacts.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WriteAll.h"

namespace platform {
namespace {

// The longest path the wide calls take.
constexpr std::size_t kMaxPath = 32768;

// The temporary file an interrupt has to remove. The console's control
// handler runs on a thread of its own; the lock keeps it from seeing a
// half-set name, or removing the file while Commit() moves it into place.
SRWLOCK g_tempLock = SRWLOCK_INIT;
wchar_t g_tempPath[kMaxPath];
bool g_tempArmed = false;

class TempLock {
 public:
  TempLock() { ::AcquireSRWLockExclusive(&g_tempLock); }
  ~TempLock() { ::ReleaseSRWLockExclusive(&g_tempLock); }
  TempLock(const TempLock&) = delete;
  TempLock& operator=(const TempLock&) = delete;
};

// Ctrl+C, Ctrl+Break, the console closing: the file goes (the open handle
// shares deletion, so it is removed as the process ends), then the next
// handler, the system's, ends the process.
BOOL WINAPI RemoveTempOnInterrupt(DWORD) {
  const TempLock lock;
  if (g_tempArmed) ::DeleteFileW(g_tempPath);
  g_tempArmed = false;
  return FALSE;
}

void InstallInterruptHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ::SetConsoleCtrlHandler(RemoveTempOnInterrupt, TRUE);
}

[[noreturn]] void Fail(FileFailure failure, const std::string& path, DWORD err) {
  throw FailureError(failure, err, path);
}

// "dir\" for "dir\name" (either slash), "C:" for "C:name", "" for "name".
std::wstring DirectoryOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return {};
}

// Six letters and digits, different for each call in this process and
// unlikely to repeat across processes.
std::wstring RandomSuffix() {
  static std::uint64_t counter = 0;
  std::uint64_t x = ::GetTickCount64() ^ (std::uint64_t{::GetCurrentProcessId()} << 32) ^
                    (++counter * 0x9E3779B97F4A7C15ull);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  constexpr wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring suffix;
  for (int i = 0; i < 6; ++i, x /= 36) suffix += kChars[x % 36];
  return suffix;
}

// The file `path` leads to once links are followed, when there is one:
// that file is the one replaced, and a link stays a link.
std::wstring FinalTarget(const std::string& path) {
  const std::wstring wide = win32::Widen(path);
  const win32::UniqueHandle handle(::CreateFileW(wide.c_str(), 0,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return wide;
  std::wstring final(kMaxPath, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(handle.Get(), final.data(), static_cast<DWORD>(final.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= final.size()) return wide;
  final.resize(length);
  return final;
}

}  // namespace

class OutputFile::Impl {
 public:
  Impl(std::string path, bool replace);
  ~Impl() {
    if (!committed_) Discard();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  const std::string& Path() const noexcept { return path_; }
  void Write(std::span<const std::uint8_t> bytes) {
    const win32::WriteAllResult result = win32::WriteAll(handle_.Get(), bytes);
    if (result.Error != 0) throw FailureError(FileFailure::Write, result.Error, path_);
  }
  void Commit();

 private:
  void OpenInPlace();
  void CreateTemporary();
  void Discard() noexcept;

  std::string path_;     // as named, for messages
  std::wstring target_;  // where the file goes, links followed
  std::wstring tempPath_;
  bool replace_;
  bool inPlace_ = false;
  bool committed_ = false;
  win32::UniqueHandle handle_;
};

OutputFile::OutputFile(std::string path, bool replace)
    : impl_(std::make_unique<Impl>(std::move(path), replace)) {}
OutputFile::~OutputFile() = default;
const std::string& OutputFile::Path() const noexcept { return impl_->Path(); }
void OutputFile::Write(std::span<const std::uint8_t> bytes) { impl_->Write(bytes); }
void OutputFile::Commit() { impl_->Commit(); }

OutputFile::Impl::Impl(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {
  if (FactsOf(path_).Kind == FileKind::Other) {
    OpenInPlace();
  } else {
    target_ = FinalTarget(path_);
    CreateTemporary();
  }
}

void OutputFile::Impl::OpenInPlace() {
  // OPEN_EXISTING, nothing truncated: a device has nothing to truncate.
  handle_ = win32::UniqueHandle(::CreateFileW(win32::Widen(path_).c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle_) Fail(FileFailure::Open, path_, ::GetLastError());
  // A disk file put there since the look: written in place it would keep
  // its old tail behind the new bytes.
  if (::GetFileType(handle_.Get()) == FILE_TYPE_DISK) {
    throw FailureError(FileFailure::Changed, 0, path_);
  }
  inPlace_ = true;
}

void OutputFile::Impl::CreateTemporary() {
  // ".name.XXXXXX" in the same folder, so the final move stays on one volume.
  const std::wstring dir = DirectoryOf(target_);
  std::wstring base = target_.substr(dir.size());
  if (base.size() > 200) base.resize(200);
  if (g_tempArmed) throw std::logic_error("a second OutputFile while one is open");
  InstallInterruptHandler();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = dir + L"." + base + L"." + RandomSuffix();
    if (candidate.size() >= kMaxPath) Fail(FileFailure::Create, path_, ERROR_FILENAME_EXCED_RANGE);
    DWORD err = 0;
    {
      const TempLock lock;
      // Deletion shared: an interrupt removes the file while it is open.
      handle_ = win32::UniqueHandle(::CreateFileW(candidate.c_str(), GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
      err = ::GetLastError();
      if (handle_) {
        std::memcpy(g_tempPath, candidate.c_str(), (candidate.size() + 1) * sizeof(wchar_t));
        g_tempArmed = true;
      }
    }
    if (handle_) {
      tempPath_ = candidate;
      return;
    }
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
      Fail(FileFailure::CreateTemporary, path_, err);
    }
  }
  Fail(FileFailure::CreateTemporary, path_, ERROR_FILE_EXISTS);
}

void OutputFile::Impl::Discard() noexcept {
  handle_.Reset();
  if (tempPath_.empty()) return;
  const TempLock lock;
  ::DeleteFileW(tempPath_.c_str());
  g_tempArmed = false;
  tempPath_.clear();
}

void OutputFile::Impl::Commit() {
  if (inPlace_) {
    // No flush: a device has no file data of its own, and some refuse it.
    if (const DWORD err = handle_.Close(); err != 0) Fail(FileFailure::Write, path_, err);
    committed_ = true;
    return;
  }
  // Without the flush a crash soon after the move can leave an empty file
  // under the final name.
  if (!::FlushFileBuffers(handle_.Get())) Fail(FileFailure::Write, path_, ::GetLastError());
  if (const DWORD err = handle_.Close(); err != 0) Fail(FileFailure::Write, path_, err);

  // Without MOVEFILE_REPLACE_EXISTING the move itself refuses a taken name,
  // so a file that has appeared there since the start is never clobbered.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_ ? MOVEFILE_REPLACE_EXISTING : 0);
  DWORD err = 0;
  {
    const TempLock lock;
    if (::MoveFileExW(tempPath_.c_str(), target_.c_str(), flags)) {
      g_tempArmed = false;
    } else {
      err = ::GetLastError();
    }
  }
  if (err != 0) {
    if (replace_) Fail(FileFailure::Replace, path_, err);
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) Fail(FileFailure::NameTaken, path_, err);
    Fail(FileFailure::Create, path_, err);
  }
  tempPath_.clear();
  committed_ = true;
}

}  // namespace platform
