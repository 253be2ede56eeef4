#pragma once

#include <string>

namespace bench {

// Writes out the file's cached pages and asks the system to forget them,
// so that the next read comes from the disk: a cold cache for one file,
// without the rights that dropping the whole cache needs. False where the
// system offers no such request (Windows) or it failed.
bool DropCachedPages(const std::string& path);

}  // namespace bench
