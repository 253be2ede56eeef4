/*
 * Refuses the HDF5 form by throwing a usage error on every call, naming the alternatives.
 */
#include "export/Hdf5Available.h"

#include "ToolError.h"

namespace logconvert {

void RefuseHdf5WhereUnavailable() {
  throw UsageError("-f hdf5 is not available in the Windows build (it has no HDF5 library); "
                   "export on Linux, or use -f edf or -f wav");
}

}  // namespace logconvert
