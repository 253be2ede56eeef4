#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class FileKind { Missing, Disk, Directory, Other };

// What a name leads to, symbolic links followed. Disk: a regular file;
// Other: a device, FIFO or socket (NUL, a console or a pipe on Windows).
struct FileFacts {
  FileKind Kind = FileKind::Missing;
  // Why a Missing one could not be looked at: the system's error code.
  std::uint32_t Error = 0;
  // The file's identity: device and inode, or volume and file index.
  std::uint64_t Volume = 0;
  std::uint64_t Index = 0;

  bool IsSameFile(const FileFacts& other) const noexcept {
    return Kind != FileKind::Missing && other.Kind != FileKind::Missing && Volume == other.Volume &&
           Index == other.Index;
  }
};

FileFacts FactsOf(const std::string& path);

// Whether the name itself is taken, by anything: a dangling symbolic link too.
bool NameTaken(const std::string& path);

}  // namespace platform
