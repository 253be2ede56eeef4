#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace viewer {

// A file opened for reading and mapped into memory, so a recording of any
// size is read in place, never copied. The mapping covers the size seen at
// the last Remap: a file still being written is mapped again as it grows.
class MappedFile {
 public:
  // Throws RecordingError naming the reason when the file cannot be opened.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The file's size now, asked of the system each time.
  std::uint64_t CurrentSize() const;
  // Maps the first `size` bytes (no more than the file holds); 0 unmaps.
  void Remap(std::uint64_t size);
  std::span<const std::uint8_t> Bytes() const { return {map_, mapped_}; }

 private:
  void Unmap();

  int fd_ = -1;
  const std::uint8_t* map_ = nullptr;
  std::size_t mapped_ = 0;
};

}  // namespace viewer
