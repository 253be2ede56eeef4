#include "export/Hdf5Failure.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/FileError.h"

namespace logconvert {
namespace {

// What the error stack says: the innermost description, and the system's
// error number where a file driver's write or truncate failed (its text
// holds "errno = 28, error message = ...").
struct StackReading {
  std::string Innermost;
  std::uint32_t SystemCode = 0;
};

herr_t ReadEntry(unsigned /*position*/, const H5E_error2_t* entry, void* data) {
  auto& reading = *static_cast<StackReading*>(data);
  if (entry->desc == nullptr) return 0;
  const std::string_view text(entry->desc);
  if (reading.Innermost.empty()) reading.Innermost = text;
  constexpr std::string_view kErrno = "errno = ";
  const std::size_t at = text.find(kErrno);
  if (reading.SystemCode == 0 && at != std::string_view::npos) {
    const unsigned long code = std::strtoul(text.data() + at + kErrno.size(), nullptr, 10);
    reading.SystemCode = static_cast<std::uint32_t>(code);
  }
  return 0;
}

}  // namespace

void PrepareHdf5() {
  // A file whose close failed (a full disk) stays listed in this version of
  // the library with its state freed, and the library's own clean-up at
  // the program's exit would close it again and crash: the system takes
  // back what the library holds instead. Only before the library's first
  // call; a second time it reports a failure, which changes nothing.
  H5dont_atexit();
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

void ThrowHdf5Failure(const std::string& path) {
  StackReading reading;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, ReadEntry, &reading);
  H5Eclear2(H5E_DEFAULT);
  if (reading.SystemCode != 0) {
    throw platform::FailureError(platform::FileFailure::Write, reading.SystemCode, path);
  }
  // The library's words name the temporary file at most, never the user's
  // name, so the user's name leads.
  const std::string why = reading.Innermost.empty() ? "the HDF5 library failed" : "HDF5: " + reading.Innermost;
  throw platform::FileError(0, "error writing \"" + path + "\": " + why, platform::FileFailure::Write, path);
}

}  // namespace logconvert
