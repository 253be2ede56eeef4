#include <windows.h>

#include <utility>

#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WriteAll.h"

namespace platform {
namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The handle a File holds, handed to the owner that closes it.
win32::UniqueHandle Owned(std::intptr_t handle) noexcept { return win32::UniqueHandle(Handle(handle)); }

[[noreturn]] void FailIo(const char* verb, const std::string& path, std::uint32_t err) {
  throw IoError(err, verb, path);
}

}  // namespace

std::uint32_t FileExistsCode() noexcept { return ERROR_FILE_EXISTS; }
std::uint32_t NoSuchFileCode() noexcept { return ERROR_FILE_NOT_FOUND; }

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

// Readers may open the file while it is written; no other writer may, and
// without delete sharing it cannot be deleted (or its folder removed) while
// it is open, so a run never goes on into a file nobody can find.
File File::CreateNew(const std::string& name) {
  const std::string path = FullPath(name);
  win32::UniqueHandle handle(::CreateFileW(win32::Widen(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return File();
    throw CreateError(err, path);
  }
  return File(reinterpret_cast<std::intptr_t>(handle.Release()), path);
}

File File::OpenRead(const std::string& name) {
  const std::string path = FullPath(name);
  win32::UniqueHandle handle(::CreateFileW(win32::Widen(name).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) throw OpenError(::GetLastError(), path);
  return File(reinterpret_cast<std::intptr_t>(handle.Release()), path);
}

void File::Write(std::span<const std::uint8_t> bytes) {
  const HANDLE handle = Handle(handle_);
  LARGE_INTEGER start{};
  const bool known = ::SetFilePointerEx(handle, LARGE_INTEGER{}, &start, FILE_CURRENT) != FALSE;
  const win32::WriteAllResult result = win32::WriteAll(handle, bytes);
  if (result.Error == 0) return;
  // A full disk usually takes part of the block first: give it back.
  if (result.Written > 0 && known && ::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) ::SetEndOfFile(handle);
  FailIo("writing", path_, result.Error);
}

std::size_t File::Read(std::span<std::uint8_t> into) {
  const DWORD chunk = into.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(into.size());
  DWORD got = 0;
  if (!::ReadFile(Handle(handle_), into.data(), chunk, &got, nullptr)) FailIo("reading", path_, ::GetLastError());
  return got;
}

std::uint64_t File::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(handle_), &size)) FailIo("reading", path_, ::GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::Deleted() const {
  // The log file is opened without delete sharing, so this holds only for
  // a file opened otherwise; asked all the same, as on POSIX.
  FILE_STANDARD_INFO info{};
  if (!::GetFileInformationByHandleEx(Handle(handle_), FileStandardInfo, &info, sizeof info)) {
    FailIo("reading", path_, ::GetLastError());
  }
  return info.DeletePending != FALSE || info.NumberOfLinks == 0;
}

void File::Sync() {
  if (!::FlushFileBuffers(Handle(handle_))) FailIo("syncing", path_, ::GetLastError());
}

void File::StartWriteback(std::uint64_t, std::uint64_t) noexcept {}

void SyncFolderOf(const std::string&) {}

void File::Close() {
  if (!IsOpen()) return;
  if (const std::uint32_t err = Owned(std::exchange(handle_, kNoHandle)).Close(); err != 0) {
    FailIo("closing", path_, err);
  }
}

}  // namespace platform
