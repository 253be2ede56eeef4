#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace logconvert {

// Opens the recording to read, or throws RunError in the tool's words.
std::unique_ptr<platform::ReadableFile> OpenInput(const std::string& name);

}  // namespace logconvert
