/*
 * Ignores SIGXFSZ, so an oversized write fails with EFBIG instead of killing the process.
 */
#include <signal.h>

#include "platform/FileSizeLimit.h"

namespace platform {

void FailWritesPastFileSizeLimit() noexcept { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
