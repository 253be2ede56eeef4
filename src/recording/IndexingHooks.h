#pragma once

#include <functional>

namespace recording {

// Where a test orders an index worker's thread against its owner's
// exactly; nothing by default. Each runs on the worker's thread.
struct IndexingHooks {
  // Once the worker has handed over its last blocks: from then on the
  // owner's next take finds it done.
  std::function<void()> Ended;
};

}  // namespace recording
