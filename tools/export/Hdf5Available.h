#pragma once

namespace logconvert {

// Throws UsageError where the build has no HDF5 library (Windows: Debian
// has none for mingw-w64); nothing elsewhere. The file is chosen in CMake.
void RefuseHdf5WhereUnavailable();

}  // namespace logconvert
