#pragma once

#include <hdf5.h>

#include <utility>

namespace logconvert {

// One HDF5 identifier (file, dataset, space, type, property list,
// attribute) and the call that closes it. Moves, never copies; the
// destructor closes best-effort, Close() reports a failure. Included by the
// HDF5 export's own files only: every call into the library is there.
class Hdf5Object {
 public:
  using Closer = herr_t (*)(hid_t);

  Hdf5Object() = default;
  Hdf5Object(hid_t id, Closer closer) noexcept : id_(id), closer_(closer) {}
  Hdf5Object(Hdf5Object&& other) noexcept
      : id_(std::exchange(other.id_, H5I_INVALID_HID)), closer_(other.closer_) {}
  Hdf5Object& operator=(Hdf5Object&& other) noexcept {
    if (this != &other) {
      Close();
      id_ = std::exchange(other.id_, H5I_INVALID_HID);
      closer_ = other.closer_;
    }
    return *this;
  }
  Hdf5Object(const Hdf5Object&) = delete;
  Hdf5Object& operator=(const Hdf5Object&) = delete;
  ~Hdf5Object() { Close(); }

  hid_t Get() const noexcept { return id_; }

  // Whether the library took the close; the identifier is given up either
  // way, as the library gives it up.
  bool Close() noexcept {
    if (id_ < 0) return true;
    return closer_(std::exchange(id_, H5I_INVALID_HID)) >= 0;
  }

 private:
  hid_t id_ = H5I_INVALID_HID;
  Closer closer_ = nullptr;
};

}  // namespace logconvert
