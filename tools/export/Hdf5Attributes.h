#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "export/Hdf5Object.h"

namespace logconvert {

// Scalar attributes on an HDF5 object (the file's root group, a dataset),
// in the types h5py and MATLAB's h5readatt hand back as plain numbers and
// strings. Each throws as ThrowHdf5Failure does, naming `path`.
class Hdf5Attributes {
 public:
  Hdf5Attributes(hid_t object, const std::string& path) : object_(object), path_(path) {}

  void Double(const char* name, double value);
  void Unsigned64(const char* name, std::uint64_t value);
  void Unsigned32(const char* name, std::uint32_t value);
  void Unsigned8(const char* name, std::uint8_t value);
  // UTF-8, of variable length: h5py reads it as a str.
  void Text(const char* name, std::string_view value);

 private:
  void Write(const char* name, hid_t fileType, hid_t memoryType, const void* value);

  hid_t object_;
  const std::string& path_;
};

// The variable-length UTF-8 string type, for attributes and compound members.
Hdf5Object Utf8TextType(const std::string& path);

}  // namespace logconvert
