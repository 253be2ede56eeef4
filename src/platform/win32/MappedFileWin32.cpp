#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/FileError.h"
#include "platform/MappedCopy.h"
#include "platform/MappedFile.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// "<what>: <reason>."
[[noreturn]] void Fail(std::uint32_t err, const std::string& what) {
  throw FileError(err, what + ": " + SystemReason(err) + ".");
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> IdentityAt(const std::string& path) {
  // No access asked, only the file's information; every sharing mode, so a
  // writer's open never conflicts. A file deleted while others hold it
  // open lingers until they close it and cannot be opened meanwhile
  // (ERROR_ACCESS_DENIED): it is reported as an error, not as gone.
  const HANDLE handle = ::CreateFileW(win32::Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return std::nullopt;
    Fail(err, "Cannot look up " + Quoted(path));
  }
  const win32::UniqueHandle closer(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) Fail(::GetLastError(), "Cannot look up " + Quoted(path));
  return IdentityOf(info);
}

// Shared for reading, writing and deleting: the logger goes on writing the
// file, and it may be renamed or deleted while shown.
MappedFile::MappedFile(const std::string& path) : path_(path) {
  const HANDLE handle =
      ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    // A folder is refused as "access denied": say what it is.
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw FileError(ERROR_BAD_FILE_TYPE, Quoted(path) + " is not a regular file.");
    }
    Fail(err, "Cannot open " + Quoted(path));
  }
  file_ = reinterpret_cast<std::intptr_t>(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    const DWORD err = ::GetLastError();
    Close();
    Fail(err, "Cannot look up " + Quoted(path));
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Close();
    throw FileError(ERROR_BAD_FILE_TYPE, Quoted(path) + " is not a regular file.");
  }
  identity_ = IdentityOf(info);
}

std::uint64_t MappedFile::CurrentSize() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(file_), &size)) Fail(::GetLastError(), "Cannot look up " + Quoted(path_));
  return static_cast<std::uint64_t>(size.QuadPart);
}

void MappedFile::Remap(std::uint64_t size) {
  Unmap();
  if (size == 0) return;
  const std::string what = "Cannot map " + Quoted(path_) + " into memory";
  if (size > std::numeric_limits<std::size_t>::max()) Fail(ERROR_NOT_ENOUGH_MEMORY, what);
  const HANDLE mapping = ::CreateFileMappingW(Handle(file_), nullptr, PAGE_READONLY, static_cast<DWORD>(size >> 32),
                                              static_cast<DWORD>(size & 0xFFFFFFFFu), nullptr);
  if (mapping == nullptr) Fail(::GetLastError(), what);
  mapping_ = reinterpret_cast<std::intptr_t>(mapping);
  const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  if (view == nullptr) {
    const DWORD err = ::GetLastError();
    Unmap();
    Fail(err, what);
  }
  view_ = static_cast<const std::uint8_t*>(view);
  mapped_ = size;
}

// The handle is synchronous: the offset rides in the OVERLAPPED, and the
// file pointer it moves is used by nothing else.
std::size_t MappedFile::ReadThrough(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept {
  std::size_t got = 0;
  while (got < into.size()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(into.size() - got, DWORD{1} << 30));
    OVERLAPPED at{};
    const std::uint64_t where = offset + got;
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD n = 0;
    if (!::ReadFile(Handle(file_), into.data() + got, chunk, &n, &at) || n == 0) break;
    got += n;
  }
  return got;
}

// The system's read-ahead around a fault in a view is small (tens of
// kilobytes), so scattered reads need no hint; PrefetchVirtualMemory would
// batch them, but not on every Windows this program runs on.
void MappedFile::ExpectScatteredReads(bool) const noexcept {}
void MappedFile::Prefetch(std::uint64_t, std::size_t) const noexcept {}

void MappedFile::Unmap() noexcept {
  if (view_ != nullptr) ::UnmapViewOfFile(view_);
  if (mapping_ != 0) ::CloseHandle(Handle(mapping_));
  view_ = nullptr;
  mapping_ = 0;
  mapped_ = 0;
}

void MappedFile::Close() noexcept {
  if (file_ != -1) ::CloseHandle(Handle(file_));
  file_ = -1;
}

}  // namespace platform
