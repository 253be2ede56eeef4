#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/Env.h"

namespace platform {

// The identity of the file at `path` now, or nothing when no file is there.
// Throws FileError when the path cannot be looked up for another reason.
std::optional<FileIdentity> IdentityAt(const std::string& path);

// A regular file opened for reading, with its first bytes mapped into
// memory, so that a recording of any size is read where it lies. Others may
// go on writing, renaming or deleting it meanwhile.
//
// The mapped bytes are reached only through Read, which copies them out:
// a file cut short beneath the mapping makes the pages past its new end
// unreadable, and Read then returns short instead of faulting.
class MappedFile {
 public:
  // Throws FileError when the file cannot be opened or is not a regular file.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The open file's identity, whatever its path leads to now.
  const FileIdentity& Identity() const noexcept { return identity_; }
  // The open file's size now, asked of the system each time. Throws FileError.
  std::uint64_t CurrentSize() const;

  // Maps the first `size` bytes (no more than the file holds); 0 unmaps.
  // Throws FileError, and then nothing stays mapped.
  void Remap(std::uint64_t size);
  std::uint64_t MappedSize() const noexcept { return mapped_; }

  // Copies mapped bytes from `offset` into `into`, as many as fit and are
  // mapped; returns how many. Fewer also when the file was cut short since
  // it was mapped: the bytes before the cut come, none of those after it.
  // Bytes past the new end within its last page may read as zeros.
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> into) const;

  // Reads from the file itself, not through the mapping: what a reader
  // going through it in order wants, as a copy by the system costs less
  // than a fault on each page of the mapping (much less on some virtual
  // machines). As many bytes as fit and the file now holds from `offset`;
  // fewer on a read error, as for a file cut short. Needs no mapping.
  std::size_t ReadThrough(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept;

  // Hints about the reads to come; they change no result. Scattered: small
  // pieces spread over the file, each to be fetched alone, not with the
  // read-ahead that serves a reader going through it in order (megabytes a
  // fault on some disks). Prefetch: start fetching these bytes now, so that
  // many small reads wait for the disk together instead of one by one.
  void ExpectScatteredReads(bool scattered) const noexcept;
  void Prefetch(std::uint64_t offset, std::size_t size) const noexcept;

 private:
  friend class UncachedReader;  // opens the same file again

  void Unmap() noexcept;
  void Close() noexcept;

  std::string path_;
  std::intptr_t file_ = -1;
  // The mapping object (Windows); unused where the view needs none.
  std::intptr_t mapping_ = 0;
  const std::uint8_t* view_ = nullptr;
  std::uint64_t mapped_ = 0;
  FileIdentity identity_;
};

}  // namespace platform
