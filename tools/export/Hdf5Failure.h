#pragma once

#include <hdf5.h>

#include <string>

namespace logconvert {

// Before the export's first call into the library: keeps it from printing
// its error stack on standard error (a failure is told once, by the
// exception the export throws) and from cleaning up at the program's exit.
void PrepareHdf5();

// The library's last failure, writing the result file named `path` (as the
// user gave it): platform::FileError (FileFailure::Write) with the system's
// error code when the library met one ("error writing \"out.h5\": No space
// left on device"), else the library's own words for what failed.
[[noreturn]] void ThrowHdf5Failure(const std::string& path);

// `result` of a call that returns a negative number on failure (an
// identifier or a status), passed through or thrown as above.
inline hid_t Checked(hid_t result, const std::string& path) {
  if (result < 0) ThrowHdf5Failure(path);
  return result;
}

}  // namespace logconvert
