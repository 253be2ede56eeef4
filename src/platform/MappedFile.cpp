#include "platform/MappedFile.h"

#include <utility>

// What the mapping's owner does alike on every system; opening, mapping and
// reading are each system's (posix/, win32/).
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

}  // namespace platform
