#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// The system's own words for a missing file, as its error text puts them:
// the part of a program's message that differs between systems.
std::string NoSuchFileReason();

// The system's codes for no such file, a full disk, a device's failed write
// and a file system mounted read-only (posix/SystemCodesPosix.cpp,
// win32/SystemCodesWin32.cpp).
std::uint32_t NoSuchFileCode() noexcept;
std::uint32_t DiskFullCode() noexcept;
std::uint32_t IoErrorCode() noexcept;
std::uint32_t ReadOnlyCode() noexcept;

}  // namespace testing_support
