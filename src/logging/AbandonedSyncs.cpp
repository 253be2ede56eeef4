#include "logging/AbandonedSyncs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Mutex.h"

namespace logging {
namespace {

struct Abandoned {
  // Declared first, destroyed last: the file outlives the thread syncing it.
  std::unique_ptr<platform::WritableFile> File;
  std::unique_ptr<platform::TThread> Syncer;
};

struct Keeper {
  platform::Mutex Mutex;
  std::vector<Abandoned> Kept GUARDED_BY(Mutex);
};

// Never destroyed: the process's end must neither wait for a thread still
// inside a sync nor pull its objects from under it. A static's storage is
// scanned by leak checkers, so what is kept here counts as reachable.
union Forever {
  Forever() : Held() {}
  ~Forever() {}
  Keeper Held;
};

Keeper& TheKeeper() {
  static Forever forever;
  return forever.Held;
}

}  // namespace

void KeepUntilExit(std::unique_ptr<platform::TThread> syncer, std::unique_ptr<platform::WritableFile> file) {
  ReleaseEndedSyncs();
  Keeper& keeper = TheKeeper();
  platform::MutexLock lock(keeper.Mutex);
  keeper.Kept.push_back(Abandoned{std::move(file), std::move(syncer)});
}

std::size_t ReleaseEndedSyncs() {
  Keeper& keeper = TheKeeper();
  std::vector<Abandoned> ended;
  std::size_t left = 0;
  {
    platform::MutexLock lock(keeper.Mutex);
    const auto running = std::partition(keeper.Kept.begin(), keeper.Kept.end(),
                                        [](const Abandoned& a) { return !a.Syncer->Finished(); });
    ended.assign(std::make_move_iterator(running), std::make_move_iterator(keeper.Kept.end()));
    keeper.Kept.erase(running, keeper.Kept.end());
    left = keeper.Kept.size();
  }
  return left;  // the ended ones are joined and closed here, outside the lock
}

}  // namespace logging
