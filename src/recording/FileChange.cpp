/*
 * Tells what became of a file by keeping bytes from both ends of the part read and comparing them
 * later. MarksOf takes them for a given size, and ExamineFile needs them together with that size
 * as `readSize`. Its tests run in order and the first that applies decides.
 */
#include "recording/FileChange.h"

#include <algorithm>
#include <array>

#include "platform/Env.h"

namespace recording {

namespace {

std::vector<std::uint8_t> BytesAt(const platform::RandomAccessFile& file, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(file.ReadAt(offset, bytes));
  return bytes;
}

// Whether `marked`, read at `offset`, differs from the file now. Only what
// the file still holds is compared: a file cut short is the size's matter.
bool Differs(const platform::RandomAccessFile& file, std::uint64_t size, std::uint64_t offset,
             const std::vector<std::uint8_t>& marked) {
  if (offset >= size) return false;
  std::array<std::uint8_t, ReadMarks::kBytes> now{};
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>({marked.size(), size - offset, now.size()}));
  const std::size_t got = file.ReadAt(offset, std::span(now).first(count));
  // After a short read only the bytes that came are compared, so a read of none counts as no
  // difference.
  return !std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(got), marked.begin());
}

}  // namespace

ReadMarks MarksOf(const platform::RandomAccessFile& file, std::uint64_t size) {
  ReadMarks marks;
  marks.Start = BytesAt(file, 0, static_cast<std::size_t>(std::min<std::uint64_t>(ReadMarks::kBytes, size)));
  // With a size of 1000 the tail is bytes 744 to 999; with 100, TailAt is 0 and both marks cover
  // the same bytes.
  marks.TailAt = size - std::min<std::uint64_t>(ReadMarks::kBytes, size);
  marks.Tail = BytesAt(file, marks.TailAt, static_cast<std::size_t>(size - marks.TailAt));
  return marks;
}

FileChange ExamineFile(const platform::RandomAccessFile& file, const std::string& path, std::uint64_t readSize,
                       const ReadMarks& marks) {
  const auto atPath = platform::IdentityAt(path);
  if (!atPath) return FileChange::Deleted;
  if (*atPath != file.Identity()) return FileChange::Replaced;
  const std::uint64_t size = file.Size();
  // Tested before the size, so a shorter file with different marked bytes is Rewritten, not
  // Shrank.
  if (Differs(file, size, 0, marks.Start) || Differs(file, size, marks.TailAt, marks.Tail)) {
    return FileChange::Rewritten;
  }
  if (size < readSize) return FileChange::Shrank;
  if (size > readSize) return FileChange::Grew;
  return FileChange::None;
}

}  // namespace recording
