/*
 * Gives the Windows error numbers for a full disk, a device fault and write protection, and lets
 * win32::Reason describe codes.
 */
#include <windows.h>

#include "platform/FileError.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string SystemReason(std::uint32_t code) { return win32::Reason(code); }

std::uint32_t DiskFullCode() noexcept { return ERROR_DISK_FULL; }
std::uint32_t IoErrorCode() noexcept { return ERROR_IO_DEVICE; }
std::uint32_t ReadOnlyCode() noexcept { return ERROR_WRITE_PROTECT; }

}  // namespace platform
