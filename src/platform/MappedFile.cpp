/*
 * Moves, releases and reads a mapped file. A move leaves its source with no file, mapping or view,
 * so that one object alone releases them; a read is bounded by the mapped size before CopyFromView
 * does the copying.
 */
#include "platform/MappedFile.h"

#include <algorithm>
#include <utility>

#include "platform/MappedCopy.h"

// What the mapping's owner does alike on every system; opening, mapping and
// the guarded copy are each system's (posix/, win32/).
namespace platform {

MappedFile::~MappedFile() {
  Unmap();
  Close();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : path_(std::move(other.path_)),
      file_(std::exchange(other.file_, -1)),
      mapping_(std::exchange(other.mapping_, 0)),
      view_(std::exchange(other.view_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)),
      identity_(other.identity_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Unmap();
    Close();
    path_ = std::move(other.path_);
    file_ = std::exchange(other.file_, -1);
    mapping_ = std::exchange(other.mapping_, 0);
    view_ = std::exchange(other.view_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    identity_ = other.identity_;
  }
  return *this;
}

std::size_t MappedFile::Read(std::uint64_t offset, std::span<std::uint8_t> into) const {
  // Also stops a read when mapped_ is 0, before view_ is used; past this test the subtraction
  // below cannot wrap.
  if (offset >= mapped_) return 0;
  // With 100 bytes mapped, offset 90 and room for 20, count is 10.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), mapped_ - offset));
  return CopyFromView(into.first(count), view_ + offset, view_, view_ + mapped_);
}

}  // namespace platform
