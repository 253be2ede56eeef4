#include "viewer/MappedFile.h"

#include <sys/stat.h>

#include <string>

#include "viewer/RecordingError.h"

namespace viewer {

MappedFile::MappedFile(const QString& path) : file_(path) {
  if (!file_.open(QIODevice::ReadOnly)) {
    throw RecordingError("It cannot be opened: " + file_.errorString().toStdString() + ".");
  }
  struct stat info {};
  if (::fstat(file_.handle(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw RecordingError("It is not a regular file.");
  }
}

MappedFile::~MappedFile() { Unmap(); }

std::uint64_t MappedFile::CurrentSize() const {
  // QFile may answer from what it saw before; a growing file needs the
  // system's size now.
  struct stat info {};
  if (::fstat(file_.handle(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void MappedFile::Remap(std::uint64_t size) {
  Unmap();
  if (size == 0) return;
  uchar* map = file_.map(0, static_cast<qint64>(size));
  if (map == nullptr) {
    throw RecordingError("It cannot be mapped into memory: " + file_.errorString().toStdString() + ".");
  }
  map_ = map;
  mapped_ = static_cast<std::size_t>(size);
}

void MappedFile::Unmap() {
  if (map_ != nullptr) file_.unmap(map_);
  map_ = nullptr;
  mapped_ = 0;
}

}  // namespace viewer
