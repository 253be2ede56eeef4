#include "ToolError.h"
#include "export/Hdf5Export.h"

namespace logconvert {

// Debian packages no HDF5 library for mingw-w64, so the Windows build
// refuses the form as it refuses a wrong command line.
std::unique_ptr<recording::GridSink> MakeHdf5Export(platform::OutputFile& /*out*/,
                                                    const recording::GridSettings& /*settings*/, bool /*compress*/) {
  throw UsageError("-f hdf5 is not available in the Windows build (it has no HDF5 library); "
                   "export on Linux, or use -f edf or -f wav");
}

}  // namespace logconvert
