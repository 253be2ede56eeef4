/*
 * Has no effect on Windows: the call returns without changing any state.
 */
#include "platform/FileSizeLimit.h"

namespace platform {

void FailWritesPastFileSizeLimit() noexcept {}

}  // namespace platform
