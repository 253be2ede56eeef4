#pragma once

#include <string>

namespace platform {

// `path` from the root, as the system resolves it against the current
// folder now (on Windows also "." and "..", and a drive's own folder for
// "C:name"); `path` itself when the system cannot say. For a file read
// again later, whatever the current folder is by then. UTF-8 on Windows,
// the system's bytes elsewhere.
std::string AbsolutePathName(const std::string& path);

}  // namespace platform
