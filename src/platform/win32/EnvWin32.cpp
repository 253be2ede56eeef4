#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Env.h"
#include "platform/FileError.h"
#include "platform/Mutex.h"
#include "platform/SystemFiles.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Writes all of `bytes` to `handle` (opened for synchronous writes), in
// calls of at most 1 GiB, as a DWORD counts no further.
WriteAllResult WriteAll(HANDLE handle, std::span<const std::uint8_t> bytes) noexcept {
  WriteAllResult result;
  while (result.Written < bytes.size()) {
    const std::size_t left = bytes.size() - result.Written;
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + result.Written, chunk, &written, nullptr)) {
      result.Error = ::GetLastError();
      break;
    }
    result.Written += written;
  }
  return result;
}

// The handle's times, from 1601 in 100 ns steps to nanoseconds from 1970;
// nothing when the system cannot say.
std::optional<FileTimes> TimesOfHandle(HANDLE handle) noexcept {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return std::nullopt;
  constexpr std::int64_t k1970 = 116444736000000000;  // 100 ns steps from 1601 to 1970
  const auto from1970 = [](const LARGE_INTEGER& t) { return (t.QuadPart - k1970) * 100; };
  return FileTimes{from1970(info.LastWriteTime), from1970(info.ChangeTime)};
}

// What an open handle leads to (FactsOf for a name opens one).
FileFacts FactsOfHandle(HANDLE handle) {
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return {FileKind::Missing, ::GetLastError(), {}, {}};
  if (type != FILE_TYPE_DISK) return {FileKind::Other, 0, {}, {}};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return {FileKind::Missing, ::GetLastError(), {}, {}};
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return {folder ? FileKind::Directory : FileKind::Disk, 0,
          {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow},
          TimesOfHandle(handle).value_or(FileTimes{})};
}

// `path` opened to look at only: no access asked, so a file open elsewhere
// without sharing can still be looked at, and every sharing mode, so a
// writer's open never conflicts; backup semantics open folders too.
win32::UniqueHandle OpenToLookAt(const std::string& path) {
  return win32::UniqueHandle(::CreateFileW(win32::Widen(path).c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A console, as opposed to a file, pipe or NUL (which _isatty counts as a
// terminal too).
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != FALSE;
}

// The log file. Readers may open it while it is written; no other writer
// may, so no other program can cut it short (that takes write access), and
// without delete sharing it cannot be deleted (or its folder removed) while
// it is open, so a run never goes on into a file nobody can find.
class LogFile final : public OpenFile<WritableFile, win32::UniqueHandle> {
 public:
  using OpenFile::OpenFile;

  void Append(std::span<const std::uint8_t> bytes) override {
    const HANDLE handle = handle_.Get();
    LARGE_INTEGER start{};
    const bool known = ::SetFilePointerEx(handle, LARGE_INTEGER{}, &start, FILE_CURRENT) != FALSE;
    const WriteAllResult result = WriteAll(handle, bytes);
    if (result.Error == 0) return;
    // A full disk usually takes part of the block first: give it back.
    if (result.Written > 0 && known && ::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) ::SetEndOfFile(handle);
    throw IoError(result.Error, "writing", path_);
  }

  // The lazy writer starts on its own within a second.
  void StartWriteback(std::uint64_t, std::uint64_t) noexcept override {}

  // FlushFileBuffers, which on this synchronous handle waits for any write
  // in progress and holds up the next.
  void Sync() override {
    if (!::FlushFileBuffers(handle_.Get())) throw IoError(::GetLastError(), "syncing", path_);
  }

  bool Deleted() const override {
    // The log file is opened without delete sharing, so this holds only for
    // a file opened otherwise; asked all the same, as on POSIX.
    FILE_STANDARD_INFO info{};
    if (!::GetFileInformationByHandleEx(handle_.Get(), FileStandardInfo, &info, sizeof info)) {
      throw IoError(::GetLastError(), "reading", path_);
    }
    return info.DeletePending != FALSE || info.NumberOfLinks == 0;
  }

  // Only this handle writes the file, so it holds all that was appended;
  // asked all the same, as on POSIX.
  std::uint64_t Size() const override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.Get(), &size)) throw IoError(::GetLastError(), "reading", path_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  void Close() override {
    if (const std::uint32_t err = handle_.Close(); err != 0) throw IoError(err, "closing", path_);
  }
};

// A file read from its start.
class InputFile final : public OpenFile<ReadableFile, win32::UniqueHandle> {
 public:
  using OpenFile::OpenFile;

  std::size_t Read(std::span<std::uint8_t> into) override {
    const DWORD chunk = into.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(into.size());
    DWORD got = 0;
    if (!::ReadFile(handle_.Get(), into.data(), chunk, &got, nullptr)) {
      throw IoError(::GetLastError(), "reading", path_);
    }
    return got;
  }

  std::uint64_t Size() const override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.Get(), &size)) throw IoError(::GetLastError(), "reading", path_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  FileFacts Facts() const override {
    FileFacts facts = FactsOfHandle(handle_.Get());
    if (facts.Kind == FileKind::Missing) throw IoError(facts.Error, "reading", path_);
    return facts;
  }
};

// A recording read at any offset. The handle is synchronous: the offset
// rides in the OVERLAPPED, and the file pointer it moves is used by
// nothing else, so reads on several threads at once do not meet.
class BlockFile final : public OpenFile<RandomAccessFile, win32::UniqueHandle> {
 public:
  BlockFile(win32::UniqueHandle handle, std::string path, FileIdentity identity)
      : OpenFile(std::move(handle), std::move(path)), identity_(identity) {}

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept override {
    std::size_t got = 0;
    while (got < into.size()) {
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(into.size() - got, DWORD{1} << 30));
      OVERLAPPED at{};
      const std::uint64_t where = offset + got;
      at.Offset = static_cast<DWORD>(where);
      at.OffsetHigh = static_cast<DWORD>(where >> 32);
      DWORD n = 0;
      if (!::ReadFile(handle_.Get(), into.data() + got, chunk, &n, &at) || n == 0) break;
      got += n;
    }
    return got;
  }

  std::uint64_t Size() const override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.Get(), &size)) throw LookupError("Cannot look up", path_, ::GetLastError());
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  const FileIdentity& Identity() const noexcept override { return identity_; }

  FileTimes Times() const override {
    const std::optional<FileTimes> times = TimesOfHandle(handle_.Get());
    if (!times) throw LookupError("Cannot look up", path_, ::GetLastError());
    return *times;
  }

  bool HeldByWriter() const noexcept override {
    // An open for writing that shares everything is refused for its
    // sharing only while another open shares no writing; made, it is
    // closed at once.
    try {
      const win32::UniqueHandle probe(::CreateFileW(win32::Widen(path_).c_str(), FILE_WRITE_DATA,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
    } catch (...) {
      return false;
    }
  }

  // Every read goes through the cache here: reading past it would take a
  // second handle with FILE_FLAG_NO_BUFFERING and sector-aligned memory,
  // for a gain measured on Linux only.
  std::size_t ReadAtUncached(std::uint64_t, std::span<std::uint8_t>) const noexcept override { return 0; }

 private:
  const FileIdentity identity_;
};

// The longest path the wide calls take.
constexpr std::size_t kMaxPath = 32768;

// The temporary file an interrupt has to remove. The console's control
// handler runs on a thread of its own; the lock keeps it from seeing a
// half-set name, or removing the file while Commit() moves it into place.
Mutex g_tempLock;
wchar_t g_tempPath[kMaxPath];
bool g_tempArmed = false;

// Ctrl+C, Ctrl+Break, the console closing: the file goes (the open handle
// shares deletion, so it is removed as the process ends), then the next
// handler, the system's, ends the process.
BOOL WINAPI RemoveTempOnInterrupt(DWORD) {
  const MutexLock lock(g_tempLock);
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

// The result file.
class SystemOutput final : public ResultFile {
 public:
  SystemOutput(std::string path, bool replace);
  ~SystemOutput() override {
    if (!Committed()) Discard();
  }

 private:
  std::uint32_t WriteBytes(std::span<const std::uint8_t> bytes) noexcept override {
    return WriteAll(handle_.Get(), bytes).Error;
  }
  std::uint32_t WriteBytesAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) noexcept override {
    // The handle's one file pointer is where appends go: moved there for
    // this write and back to the end after it.
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle_.Get(), at, nullptr, FILE_BEGIN)) return ::GetLastError();
    const std::uint32_t error = WriteAll(handle_.Get(), bytes).Error;
    const LARGE_INTEGER none{};
    if (!::SetFilePointerEx(handle_.Get(), none, nullptr, FILE_END) && error == 0) return ::GetLastError();
    return error;
  }
  std::string WorkingPath() const override { return tempPath_.empty() ? std::string() : win32::Narrow(tempPath_); }
  std::uint32_t FlushFile() noexcept override { return ::FlushFileBuffers(handle_.Get()) ? 0 : ::GetLastError(); }
  std::uint32_t CloseFile() noexcept override { return handle_.Close(); }
  Placement MoveIntoPlace(bool replace) noexcept override;

  void OpenInPlace();
  void CreateTemporary();
  void Discard() noexcept;

  std::wstring target_;  // where the file goes, links followed
  std::wstring tempPath_;
  win32::UniqueHandle handle_;
};

SystemOutput::SystemOutput(std::string path, bool replace) : ResultFile(std::move(path), replace) {
  if (FactsOf(path_).Kind == FileKind::Other) {
    OpenInPlace();
  } else {
    target_ = FinalTarget(path_);
    CreateTemporary();
  }
}

void SystemOutput::OpenInPlace() {
  // OPEN_EXISTING, nothing truncated: a device has nothing to truncate.
  handle_ = win32::UniqueHandle(::CreateFileW(win32::Widen(path_).c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle_) throw FailureError(FileFailure::Open, ::GetLastError(), path_);
  // A disk file put there since the look: written in place it would keep
  // its old tail behind the new bytes.
  if (::GetFileType(handle_.Get()) == FILE_TYPE_DISK) {
    throw FailureError(FileFailure::Changed, 0, path_);
  }
  SetInPlace();
}

void SystemOutput::CreateTemporary() {
  // ".name.XXXXXX" in the same folder, so the final move stays on one volume.
  const std::wstring dir = DirectoryOf(target_);
  std::wstring base = target_.substr(dir.size());
  if (base.size() > 200) base.resize(200);
  if (g_tempArmed) throw std::logic_error("a second OutputFile while one is open");
  InstallInterruptHandler();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = dir + L"." + base + L"." + RandomSuffix();
    if (candidate.size() >= kMaxPath) throw FailureError(FileFailure::Create, ERROR_FILENAME_EXCED_RANGE, path_);
    DWORD err = 0;
    {
      const MutexLock lock(g_tempLock);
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
      throw FailureError(FileFailure::CreateTemporary, err, path_);
    }
  }
  throw FailureError(FileFailure::CreateTemporary, ERROR_FILE_EXISTS, path_);
}

void SystemOutput::Discard() noexcept {
  handle_.Reset();
  if (tempPath_.empty()) return;
  const MutexLock lock(g_tempLock);
  ::DeleteFileW(tempPath_.c_str());
  g_tempArmed = false;
  tempPath_.clear();
}

ResultFile::Placement SystemOutput::MoveIntoPlace(bool replace) noexcept {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  DWORD err = 0;
  {
    const MutexLock lock(g_tempLock);
    if (::MoveFileExW(tempPath_.c_str(), target_.c_str(), flags)) {
      g_tempArmed = false;
    } else {
      err = ::GetLastError();
    }
  }
  if (err == 0) tempPath_.clear();
  return {err, err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS};
}

class SystemEnv final : public Env {
 public:
  std::unique_ptr<WritableFile> CreateNew(const std::string& name) override {
    const std::string path = FullPath(name);
    win32::UniqueHandle handle(::CreateFileW(win32::Widen(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return nullptr;
      throw CreateError(err, path);
    }
    return std::make_unique<LogFile>(std::move(handle), path);
  }

  // Windows has no file system of its own kept in memory only.
  std::string_view MemoryFileSystemOf(const std::string&) override { return {}; }

  // NTFS journals the entry with the file's creation.
  void SyncFolderOf(const std::string&) override {}

  // Without write sharing: no program can write the file while it is
  // read, and one that is writing it (the logger, during its run) makes the
  // open fail, where read along it would give a recording cut off at some
  // moment of its run.
  std::unique_ptr<ReadableFile> OpenRead(const std::string& name) override {
    win32::UniqueHandle handle(::CreateFileW(win32::Widen(name).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      const DWORD err = ::GetLastError();
      throw FailureError(err == ERROR_SHARING_VIOLATION ? FileFailure::HeldForWriting : FileFailure::Open, err, name);
    }
    return std::make_unique<InputFile>(std::move(handle), FullPath(name));
  }

  // Shared for reading, writing and deleting: the logger goes on writing
  // the file, and it may be renamed or deleted while shown.
  std::unique_ptr<RandomAccessFile> OpenRandomAccess(const std::string& name) override {
    win32::UniqueHandle handle(::CreateFileW(win32::Widen(name).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      const DWORD err = ::GetLastError();
      // A folder is refused as "access denied": say what it is.
      const DWORD attributes = ::GetFileAttributesW(win32::Widen(name).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw NotRegularFileError(ERROR_BAD_FILE_TYPE, name);
      }
      throw LookupError("Cannot open", name, err);
    }
    const FileFacts facts = FactsOfHandle(handle.Get());
    if (facts.Kind == FileKind::Missing) throw LookupError("Cannot look up", name, facts.Error);
    if (facts.Kind != FileKind::Disk) throw NotRegularFileError(ERROR_BAD_FILE_TYPE, name);
    return std::make_unique<BlockFile>(std::move(handle), name, facts.Identity);
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path, bool replace) override {
    return std::make_unique<SystemOutput>(path, replace);
  }
};

}  // namespace

// A file deleted while others hold it open lingers until they close it and
// cannot be opened meanwhile (ERROR_ACCESS_DENIED): it is reported as an
// error, not as gone.
std::optional<FileIdentity> IdentityAt(const std::string& path) {
  const win32::UniqueHandle handle = OpenToLookAt(path);
  if (!handle) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw LookupError("Cannot look up", path, err);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.Get(), &info)) throw LookupError("Cannot look up", path, ::GetLastError());
  return FileIdentity{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

Env& DefaultEnv() {
  static SystemEnv env;
  return env;
}

std::uint32_t FileExistsCode() noexcept { return ERROR_FILE_EXISTS; }

std::string FullPath(const std::string& name) {
  const bool absolute = (name.size() > 1 && name[1] == ':') || name.starts_with("\\\\") || name.starts_with("//");
  if (absolute) return name;
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring cwd(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, cwd.data());
  if (length == 0 || length >= size) return name;
  cwd.resize(length);
  std::string full = win32::Narrow(cwd);
  if (full.back() != '\\' && full.back() != '/') full += '\\';
  return full + name;
}

std::string AbsolutePathName(const std::string& path) {
  const std::wstring wide = win32::Widen(path);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::vector<wchar_t> full(length, L'\0');
  if (::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr) == 0) return path;
  return win32::Narrow(full.data());
}

FileFacts FactsOf(const std::string& path) {
  const win32::UniqueHandle handle = OpenToLookAt(path);
  if (!handle) return {FileKind::Missing, ::GetLastError(), {}, {}};
  return FactsOfHandle(handle.Get());
}

bool NameTaken(const std::string& path) {
  // Reparse points (links) are not followed: a dangling link takes the name too.
  return ::GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Either slash separates; a drive's colon ends the drive ("C:run Raw.bin").
std::string_view FileNamePart(std::string_view path) {
  const auto separator = path.find_last_of("/\\:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

void FailWritesPastFileSizeLimit() noexcept {}

// Straight to the handle, so no C runtime text mode is involved: the bytes
// arrive as they are, CR LF line ends included.
void WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    throw FailureError(FileFailure::Write, ERROR_INVALID_HANDLE, "standard output");
  }
  const WriteAllResult result = WriteAll(handle, bytes);
  if (result.Error != 0) throw FailureError(FileFailure::Write, result.Error, "standard output");
}

// Messages are UTF-8 (file names included); a console shows them as such
// only through the wide call, whatever its code page.
void WriteStandardError(std::string_view text) {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle)) {
    const std::wstring wide = win32::Widen(std::string(text));
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Nowhere to report a failure to: what went, went.
  (void)WriteAll(handle, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool StandardOutputIsTerminal() { return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }
bool StandardErrorIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

FileFacts StandardOutputFacts() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  return FactsOfHandle(handle);
}

void MakeStandardOutputBinary() { _setmode(_fileno(stdout), _O_BINARY); }

std::string SystemReason(std::uint32_t code) { return win32::Reason(code); }

}  // namespace platform
