/*
 * Answers each query with the matching errno constant, converted to an unsigned 32-bit value.
 */
#include <cerrno>

#include "support/SystemWording.h"

namespace testing_support {

std::uint32_t NoSuchFileCode() noexcept { return ENOENT; }
std::uint32_t DiskFullCode() noexcept { return ENOSPC; }
std::uint32_t IoErrorCode() noexcept { return EIO; }
std::uint32_t ReadOnlyCode() noexcept { return EROFS; }

}  // namespace testing_support
