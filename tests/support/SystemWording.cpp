/*
 * Turns the system's code for a missing file into its text through platform::SystemReason.
 */
#include "support/SystemWording.h"

#include "platform/FileError.h"

namespace testing_support {

std::string NoSuchFileReason() { return platform::SystemReason(NoSuchFileCode()); }

}  // namespace testing_support
