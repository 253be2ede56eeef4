/*
 * Writes single-valued attributes on an HDF5 object. Each typed method pairs the type kept in the
 * file with the type of the value in memory and hands both to one shared writer, which creates the
 * attribute, fills it and closes it. A name can be used once per object, as creating an attribute
 * that exists fails.
 */
#include "export/Hdf5Attributes.h"

#include "export/Hdf5Failure.h"

namespace logconvert {

Hdf5Object Utf8TextType(const std::string& path) {
  // A copy, because the library's predefined types cannot be modified.
  Hdf5Object type(Checked(H5Tcopy(H5T_C_S1), path), H5Tclose);
  Checked(H5Tset_size(type.Get(), H5T_VARIABLE), path);
  Checked(H5Tset_cset(type.Get(), H5T_CSET_UTF8), path);
  return type;
}

void Hdf5Attributes::Double(const char* name, double value) {
  Write(name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, &value);
}

void Hdf5Attributes::Unsigned64(const char* name, std::uint64_t value) {
  Write(name, H5T_STD_U64LE, H5T_NATIVE_UINT64, &value);
}

void Hdf5Attributes::Unsigned32(const char* name, std::uint32_t value) {
  Write(name, H5T_STD_U32LE, H5T_NATIVE_UINT32, &value);
}

void Hdf5Attributes::Unsigned8(const char* name, std::uint8_t value) {
  Write(name, H5T_STD_U8LE, H5T_NATIVE_UINT8, &value);
}

void Hdf5Attributes::Text(const char* name, std::string_view value) {
  const Hdf5Object type = Utf8TextType(path_);
  const std::string text(value);  // the library reads up to a terminating zero
  const char* pointer = text.c_str();
  // For a variable-length string the library expects the address of a char pointer, not of the
  // characters, so `text` must live until this returns.
  Write(name, type.Get(), type.Get(), &pointer);
}

// Numbers are stored little-endian whatever the machine, so that a file is
// the same bytes wherever it was written.
void Hdf5Attributes::Write(const char* name, hid_t fileType, hid_t memoryType, const void* value) {
  const Hdf5Object space(Checked(H5Screate(H5S_SCALAR), path_), H5Sclose);
  const Hdf5Object attribute(
      Checked(H5Acreate2(object_, name, fileType, space.Get(), H5P_DEFAULT, H5P_DEFAULT), path_), H5Aclose);
  Checked(H5Awrite(attribute.Get(), memoryType, value), path_);
}

}  // namespace logconvert
