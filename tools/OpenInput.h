#pragma once

#include <memory>
#include <string>

#include "platform/Env.h"

namespace logconvert {

// Opens the recording to read on `env`. Throws platform::FileError, or
// RunError for a folder.
std::unique_ptr<platform::ReadableFile> OpenInput(platform::Env& env, const std::string& name);

}  // namespace logconvert
