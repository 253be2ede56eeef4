#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class RandomAccessFile;
}

namespace recording {

// What became of a file being shown since it was last read.
enum class FileChange {
  None,
  Grew,
  // The same file, smaller than it was read.
  Shrank,
  // The same file, bytes that were read no longer the same: written anew
  // from its start (a copy over it), whatever its size now.
  Rewritten,
  // Another file at the path (renamed or copied over it).
  Replaced,
  // No file at the path any more.
  Deleted,
};

// A few of the bytes read, kept to tell a file written anew from one that
// was only appended to: its first bytes, where every copy over it begins
// to differ, and the last ones read, where one that shares the first still
// differs.
struct ReadMarks {
  static constexpr std::size_t kBytes = 256;

  std::vector<std::uint8_t> Start;
  std::uint64_t TailAt = 0;
  std::vector<std::uint8_t> Tail;
};

// Takes the marks of the first `size` bytes of the file.
ReadMarks MarksOf(const platform::RandomAccessFile& file, std::uint64_t size);

// Looks at the path and the open file: the identity of the one against the
// other, the open file's size against `readSize`, its bytes against
// `marks`. Cheap enough for every poll and every draw. Throws
// platform::FileError when the path or the file cannot be looked at.
FileChange ExamineFile(const platform::RandomAccessFile& file, const std::string& path, std::uint64_t readSize,
                       const ReadMarks& marks);

}  // namespace recording
