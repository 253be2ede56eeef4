#include "viewer/IndexWorker.h"

#include <exception>

namespace viewer {

IndexWorker::IndexWorker(const platform::MappedFile& file, recording::RecordingForm form, IndexReach from,
                         std::size_t nextIndex, std::optional<PlacedBlock> open, std::uint64_t end)
    : indexer_(file, form, from, nextIndex),
      sample_(form == recording::RecordingForm::Raw && from.ParsedEnd == 0 &&
              end / (kRawBlockWords * 4) > 4 * kSampledBlocks),
      end_(end) {
  if (open) indexer_.ContinueBlock(open->Index, open->Block);
  {
    platform::MutexLock hold(lock_);
    reach_ = std::move(from);
  }
  Start();
}

IndexWorker::~IndexWorker() { TerminateAndWait(); }

void IndexWorker::HandOver(std::vector<PlacedBlock>& blocks, const IndexReach& reach) {
  platform::MutexLock hold(lock_);
  ready_.insert(ready_.end(), blocks.begin(), blocks.end());
  reach_ = reach;
  blocks.clear();
}

void IndexWorker::Execute() {
  std::vector<PlacedBlock> blocks;
  if (sample_) {
    const std::uint64_t count = end_ / (kRawBlockWords * 4);
    for (std::size_t k = 0; k < kSampledBlocks && !Terminated(); ++k) {
      const auto index = static_cast<std::size_t>(k * count / kSampledBlocks);
      if (!indexer_.IndexRawBlock(index, end_, blocks)) break;
      if (blocks.size() >= 64) HandOver(blocks, indexer_.Reach());
    }
    HandOver(blocks, indexer_.Reach());
  }
  while (!Terminated()) {
    const bool more = indexer_.Step(end_, blocks);
    HandOver(blocks, indexer_.Reach());
    if (!more) break;
  }
}

IndexReach IndexWorker::Take(std::vector<PlacedBlock>& out) {
  platform::MutexLock hold(lock_);
  out.insert(out.end(), ready_.begin(), ready_.end());
  ready_.clear();
  return reach_;
}

bool IndexWorker::Done() {
  if (!Finished()) return false;
  platform::MutexLock hold(lock_);
  return ready_.empty();
}

}  // namespace viewer
