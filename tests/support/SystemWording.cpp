#include "support/SystemWording.h"

#include "platform/Env.h"
#include "platform/FileError.h"

namespace testing_support {

std::string NoSuchFileReason() { return platform::SystemReason(platform::NoSuchFileCode()); }

}  // namespace testing_support
