#include "ToolError.h"
#include "export/Hdf5Export.h"

namespace exports {

// Debian packages no HDF5 library for mingw-w64, so the Windows build
// refuses the form as it refuses a wrong command line.
std::unique_ptr<recording::GridSink> MakeHdf5Export(platform::OutputFile& /*out*/,
                                                    const recording::GridSettings& /*settings*/, bool /*compress*/) {
  throw logconvert::UsageError(
      "HDF5 export is not available in the Windows build (it has no HDF5 library); convert the file with the Linux "
      "build, or choose -f edf or -f wav");
}

}  // namespace exports
