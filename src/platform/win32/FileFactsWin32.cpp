#include <windows.h>

#include "HandleFacts.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileFacts.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace platform {

FileFacts win32::FactsOfHandle(HANDLE handle) {
  FileFacts facts;
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    facts.Error = ::GetLastError();
    return facts;
  }
  if (type != FILE_TYPE_DISK) {
    facts.Kind = FileKind::Other;
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    facts.Error = ::GetLastError();
    return facts;
  }
  facts.Kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Disk;
  facts.Volume = info.dwVolumeSerialNumber;
  facts.Index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return facts;
}

FileFacts FactsOf(const std::string& path) {
  // No access asked for, so a file open elsewhere without sharing can still
  // be looked at; backup semantics open folders too.
  const win32::UniqueHandle handle(::CreateFileW(win32::Widen(path).c_str(), 0,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) {
    FileFacts facts;
    facts.Error = ::GetLastError();
    return facts;
  }
  return win32::FactsOfHandle(handle.Get());
}

FileFacts File::Facts() const {
  FileFacts facts = win32::FactsOfHandle(reinterpret_cast<HANDLE>(handle_));
  if (facts.Kind == FileKind::Missing) throw IoError(facts.Error, "reading", path_);
  return facts;
}

bool NameTaken(const std::string& path) {
  // Reparse points (links) are not followed: a dangling link takes the name too.
  return ::GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace platform
