#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "recording/BlockIndexer.h"
#include "recording/IndexingHooks.h"

namespace recording {

// Indexes a recording on a thread of its own, so that a window can show a
// file of any size at once and fill the plot in as the index grows. The
// blocks it indexes wait here until the owner takes them; the owner's
// index is never touched from this thread.
//
// A large file is first sampled: blocks spread evenly over it, so that a
// first picture of the whole file comes after a few hundred small reads.
// Then it is read in order, a Raw file's second half on a thread of its
// own, as the sums of the words cost about what reading them does. A text
// file's index can only be built in order, as a line's sample number
// depends on all the lines before it: its sampled lines are a preview,
// placed by estimate, shown until the index reaches them.
class IndexWorker : private platform::TThread {
 public:
  // Blocks spread over a large file before it is read in order: a few per
  // pixel column of a screen.
  static constexpr std::size_t kSampledBlocks = 2048;

  // Indexes `file` (which outlives this) from `from` up to `end` bytes;
  // `nextIndex` and `open` as BlockIndexer takes them.
  IndexWorker(const platform::RandomAccessFile& file, std::uint8_t form, IndexReach from, std::size_t nextIndex,
              std::optional<PlacedBlock> open, std::uint64_t end, IndexingHooks hooks = {});
  // Stops the indexing at the next piece and waits for it.
  ~IndexWorker() override;
  IndexWorker(const IndexWorker&) = delete;
  IndexWorker& operator=(const IndexWorker&) = delete;

  // Moves the blocks indexed since the last call, in the batches they were
  // handed over in, to the end of `out`, and returns how far the index
  // reaches with them.
  // A text file's preview blocks (BlockIndexer::PreviewTextAt) go to the
  // end of `preview`.
  IndexReach Take(std::vector<std::vector<PlacedBlock>>& out, std::vector<PreviewLines>& preview);
  // True once the indexing has ended (at the end, or stopped short) and
  // Take has nothing more; the thread may still be on its way out.
  bool Done();
  void Wait() { WaitFor(); }

 private:
  void Execute() override;
  // Blocks with how far the index reaches, and the preview lines sampled
  // when `preview`.
  void HandOver(std::vector<PlacedBlock>& blocks, const IndexReach& reach,
                std::vector<PreviewLines>* preview = nullptr);
  // Moves a batch onto the queue, leaving `blocks` empty.
  void Queue(std::vector<PlacedBlock>& blocks) REQUIRES(lock_);
  // Blocks of the second half, with how far that half is read.
  void HandOverLater(std::vector<PlacedBlock>& blocks, std::uint64_t indexedBytes);
  // Reads from the reach on to `end`, handing the blocks over.
  void IndexInOrder(std::uint64_t end);
  // The in-order pass in two halves, the second on a thread of its own.
  void IndexInHalves();

  class SecondHalf;

  // Indexes the sampled blocks, fetched a batch at a time.
  void Sample();

  const platform::RandomAccessFile& file_;
  BlockIndexer indexer_;
  const bool sample_;
  const bool raw_;
  const std::uint64_t end_;
  platform::Mutex lock_;
  // Batches, moved whole: a file's blocks are many, and the owner may take
  // them only at the end.
  std::vector<std::vector<PlacedBlock>> ready_ GUARDED_BY(lock_);
  IndexReach reach_ GUARDED_BY(lock_);
  std::uint64_t laterIndexed_ GUARDED_BY(lock_) = 0;
  std::vector<PreviewLines> preview_ GUARDED_BY(lock_);
  // Set with the last hand-over: nothing more comes.
  bool ended_ GUARDED_BY(lock_) = false;
  const IndexingHooks hooks_;
};

}  // namespace recording
