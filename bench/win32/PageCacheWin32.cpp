#include "PageCache.h"

namespace bench {

// The system cache of one file cannot be emptied on request; a file
// opened unbuffered bypasses it, but that is not how the viewer reads.
bool DropCachedPages(const std::string&) { return false; }

}  // namespace bench
