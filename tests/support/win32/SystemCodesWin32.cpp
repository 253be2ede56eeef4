/*
 * Returns the Win32 error codes for a missing file, a full disk, an I/O device error and write
 * protection.
 */
#include <windows.h>

#include "support/SystemWording.h"

namespace testing_support {

std::uint32_t NoSuchFileCode() noexcept { return ERROR_FILE_NOT_FOUND; }
std::uint32_t DiskFullCode() noexcept { return ERROR_DISK_FULL; }
std::uint32_t IoErrorCode() noexcept { return ERROR_IO_DEVICE; }
std::uint32_t ReadOnlyCode() noexcept { return ERROR_WRITE_PROTECT; }

}  // namespace testing_support
