#pragma once

#include <string>

#include "CheckResult.h"
#include "platform/Env.h"

namespace logconvert {

// Reads the recording `input` once, on `env`, in pieces of a fixed size, and gathers
// what --check reports. Its form comes from its name's ending, else from
// its header line, else it is taken as Raw. Throws RunError when it cannot
// be read, or when it is named as one form and plainly holds another.
CheckResult CheckRecording(const std::string& input, platform::Env& env);

}  // namespace logconvert
