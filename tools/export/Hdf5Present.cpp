/*
 * Lets the HDF5 form through by doing nothing when asked.
 */
#include "export/Hdf5Available.h"

namespace logconvert {

void RefuseHdf5WhereUnavailable() {}

}  // namespace logconvert
