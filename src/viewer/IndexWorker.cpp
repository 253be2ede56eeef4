#include "viewer/IndexWorker.h"

#include <algorithm>
#include <exception>

#include "format/LogFormat.h"
#include "platform/MappedFile.h"
#include "platform/UncachedReader.h"

namespace viewer {

IndexWorker::IndexWorker(const platform::MappedFile& file, std::uint8_t form, IndexReach from,
                         std::size_t nextIndex, std::optional<PlacedBlock> open, std::uint64_t end)
    : file_(file),
      indexer_(file, form, from, nextIndex),
      sample_(form == format::lfRaw && from.ParsedEnd == 0 &&
              end / (kRawBlockWords * 4) > 4 * kSampledBlocks),
      end_(end) {
  if (open) indexer_.ContinueBlock(*open);
  {
    platform::MutexLock hold(lock_);
    reach_ = std::move(from);
  }
  Start();
}

IndexWorker::~IndexWorker() { TerminateAndWait(); }

void IndexWorker::HandOver(std::vector<PlacedBlock>& blocks, const IndexReach& reach) {
  platform::MutexLock hold(lock_);
  if (!blocks.empty()) ready_.push_back(std::move(blocks));
  reach_ = reach;
  blocks = {};
}

namespace {

// The k-th of 2^bits places in an order whose every prefix is spread evenly
// (0, 1/2, 1/4, 3/4, 1/8, ...): the bits of k reversed.
std::size_t SpreadOrder(std::size_t k, unsigned bits) {
  std::size_t reversed = 0;
  for (unsigned bit = 0; bit < bits; ++bit) reversed |= ((k >> bit) & 1u) << (bits - 1 - bit);
  return reversed;
}

}  // namespace

void IndexWorker::Sample() {
  // The disk serves scattered reads only so fast (a thousand or two a
  // second on some): the first batch alone gives a coarse picture of the
  // whole file, and each batch after it halves the gaps. A batch is asked
  // of the disk at once.
  constexpr unsigned kBits = 11;
  static_assert(std::size_t{1} << kBits == kSampledBlocks);
  constexpr std::size_t kBatch = 256;
  constexpr std::uint64_t kBlockBytes = std::uint64_t{kRawBlockWords} * 4;
  const std::uint64_t count = end_ / kBlockBytes;
  const auto indexOf = [&](std::size_t k) {
    return static_cast<std::size_t>(SpreadOrder(k, kBits) * count / kSampledBlocks);
  };
  // Read past the cache where the system can: pages cached here and there
  // would slow the pass in order after it.
  platform::UncachedReader uncached(file_);
  std::vector<PlacedBlock> blocks;
  for (std::size_t first = 0; first < kSampledBlocks && !Terminated(); first += kBatch) {
    const std::size_t last = std::min(first + kBatch, kSampledBlocks);
    if (!uncached.Available()) {
      for (std::size_t k = first; k < last; ++k) file_.Prefetch(indexOf(k) * kBlockBytes, kBlockBytes);
    }
    for (std::size_t k = first; k < last && !Terminated(); ++k) {
      if (!indexer_.IndexRawBlock(indexOf(k), end_, blocks, uncached.Available() ? &uncached : nullptr)) break;
      if (blocks.size() >= 32) HandOver(blocks, indexer_.Reach());
    }
    HandOver(blocks, indexer_.Reach());
  }
}

void IndexWorker::Execute() {
  if (sample_) Sample();
  file_.ExpectScatteredReads(false);
  std::vector<PlacedBlock> blocks;
  while (!Terminated()) {
    const bool more = indexer_.Step(end_, blocks);
    HandOver(blocks, indexer_.Reach());
    if (!more) break;
  }
}

IndexReach IndexWorker::Take(std::vector<std::vector<PlacedBlock>>& out) {
  platform::MutexLock hold(lock_);
  for (auto& batch : ready_) out.push_back(std::move(batch));
  ready_.clear();
  return reach_;
}

bool IndexWorker::Done() {
  if (!Finished()) return false;
  platform::MutexLock hold(lock_);
  return ready_.empty();
}

}  // namespace viewer
