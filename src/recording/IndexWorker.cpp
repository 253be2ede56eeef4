#include "recording/IndexWorker.h"

#include <algorithm>

#include "format/LogFormat.h"

namespace recording {

IndexWorker::IndexWorker(const platform::RandomAccessFile& file, std::uint8_t form, IndexReach from,
                         std::size_t nextIndex, std::optional<PlacedBlock> open, std::uint64_t end,
                         IndexingHooks hooks)
    : file_(file),
      indexer_(file, form, from, nextIndex, std::move(open)),
      sample_(from.ParsedEnd == 0 && end / (kRawBlockWords * 4) > 4 * kSampledBlocks),
      raw_(form == format::lfRaw),
      end_(end),
      hooks_(std::move(hooks)) {
  {
    platform::MutexLock hold(lock_);
    reach_ = std::move(from);
  }
  Start();
}

IndexWorker::~IndexWorker() { TerminateAndWait(); }

void IndexWorker::Queue(std::vector<PlacedBlock>& blocks) {
  if (!blocks.empty()) ready_.push_back(std::move(blocks));
  blocks = {};
}

void IndexWorker::HandOver(std::vector<PlacedBlock>& blocks, const IndexReach& reach,
                           std::vector<PreviewLines>* preview) {
  platform::MutexLock hold(lock_);
  Queue(blocks);
  reach_ = reach;
  reach_.AlsoIndexed = laterIndexed_;
  if (preview == nullptr) return;
  preview_.insert(preview_.end(), preview->begin(), preview->end());
  preview->clear();
}

void IndexWorker::HandOverLater(std::vector<PlacedBlock>& blocks, std::uint64_t indexedBytes) {
  platform::MutexLock hold(lock_);
  Queue(blocks);
  laterIndexed_ = indexedBytes;
  reach_.AlsoIndexed = indexedBytes;
}

// The second half of the in-order pass: its own indexer over the same
// file, its blocks handed to the worker's queue.
class IndexWorker::SecondHalf : public platform::TThread {
 public:
  SecondHalf(IndexWorker& owner, std::uint64_t from, std::uint64_t end)
      : owner_(owner), indexer_(owner.file_, format::lfRaw, ReachAt(from), 0), from_(from), end_(end) {
    Start();
  }
  ~SecondHalf() override { TerminateAndWait(); }
  SecondHalf(const SecondHalf&) = delete;
  SecondHalf& operator=(const SecondHalf&) = delete;

  // After WaitFor: how far it read, and whether the file was cut short.
  const IndexReach& Reach() const { return indexer_.Reach(); }

 private:
  void Execute() override {
    std::vector<PlacedBlock> blocks;
    while (!Terminated()) {
      const bool more = indexer_.Step(end_, blocks);
      owner_.HandOverLater(blocks, indexer_.Reach().ParsedEnd - from_);
      if (!more) break;
    }
  }

  static IndexReach ReachAt(std::uint64_t from) {
    IndexReach reach;
    reach.ParsedEnd = from;
    reach.Words = from / 4;
    return reach;
  }

  IndexWorker& owner_;
  BlockIndexer indexer_;
  const std::uint64_t from_;
  const std::uint64_t end_;
};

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
  // whole file, and each batch after it halves the gaps.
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
  constexpr bool kPastCache = true;
  std::vector<PlacedBlock> blocks;
  std::vector<PreviewLines> preview;
  for (std::size_t first = 0; first < kSampledBlocks && !Terminated(); first += kBatch) {
    const std::size_t last = std::min(first + kBatch, kSampledBlocks);
    for (std::size_t k = first; k < last && !Terminated(); ++k) {
      if (raw_) {
        if (!indexer_.IndexRawBlock(indexOf(k), end_, blocks, kPastCache)) break;
        if (blocks.size() >= 32) HandOver(blocks, indexer_.Reach());
      } else {
        // A text file's lines have no fixed places: what they hold is only
        // shown until the pass in order comes to them.
        indexer_.PreviewTextAt(indexOf(k) * kBlockBytes, end_, preview, kPastCache);
      }
    }
    HandOver(blocks, indexer_.Reach(), &preview);
  }
}

void IndexWorker::Execute() {
  if (sample_) Sample();
  if (sample_ && raw_) {
    IndexInHalves();
  } else {
    IndexInOrder(end_);
  }
  {
    platform::MutexLock hold(lock_);
    ended_ = true;
  }
  if (hooks_.Ended) hooks_.Ended();
}

void IndexWorker::IndexInOrder(std::uint64_t end) {
  std::vector<PlacedBlock> blocks;
  while (!Terminated()) {
    const bool more = indexer_.Step(end, blocks);
    HandOver(blocks, indexer_.Reach());
    if (!more) break;
  }
}

void IndexWorker::IndexInHalves() {
  // The halves meet at a piece's border, so each reads whole blocks only.
  const std::uint64_t start = indexer_.Reach().ParsedEnd;
  const std::uint64_t middle = (start + (end_ - start) / 2) / BlockIndexer::kPieceBytes * BlockIndexer::kPieceBytes;
  SecondHalf second(*this, middle, end_);
  IndexInOrder(middle);
  if (Terminated()) second.Terminate();
  second.WaitFor();
  if (Terminated() || indexer_.Reach().ParsedEnd < middle) return;
  // The first half reached the middle: the index reaches as far as the
  // second half did.
  IndexReach reach = second.Reach();
  reach.CutShort = reach.CutShort || indexer_.Reach().CutShort;
  platform::MutexLock hold(lock_);
  laterIndexed_ = 0;
  reach_ = reach;
}

IndexReach IndexWorker::Take(std::vector<std::vector<PlacedBlock>>& out, std::vector<PreviewLines>& preview) {
  platform::MutexLock hold(lock_);
  for (auto& batch : ready_) out.push_back(std::move(batch));
  ready_.clear();
  preview.insert(preview.end(), preview_.begin(), preview_.end());
  preview_.clear();
  return reach_;
}

bool IndexWorker::Done() {
  platform::MutexLock hold(lock_);
  return ended_ && ready_.empty();
}

}  // namespace recording
