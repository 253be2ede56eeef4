#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "format/Calibration.h"
#include "format/LogFileName.h"
#include "format/LogFormat.h"
#include "format/Sample.h"
#include "recording/BlockIndexer.h"
#include "recording/GroupSums.h"
#include "recording/IndexingHooks.h"
#include "recording/RecordingSettings.h"
#include "recording/RunRecord.h"
#include "recording/SampleBlock.h"
#include "recording/ZeroedAllocator.h"

namespace recording {

class IndexWorker;

// What became of a file being shown since it was last read.
enum class FileChange {
  None,
  Grew,
  // The same file, smaller than it was read.
  Shrank,
  // The same file, bytes that were read no longer the same: written anew
  // from its start (a copy over it), whatever its size now, or written in
  // place at the size read.
  Rewritten,
  // Another file at the path (renamed or copied over it).
  Replaced,
  // No file at the path any more.
  Deleted,
};

// A few of the bytes read, kept to tell a file written anew from one that
// was only appended to: its first bytes, where every copy over it begins
// to differ, and the last ones read, where one that shares the first still
// differs.
struct ReadMarks {
  static constexpr std::size_t kBytes = 256;

  std::vector<std::uint8_t> Start;
  std::uint64_t TailAt = 0;
  std::vector<std::uint8_t> Tail;
};

// One log file opened for viewing: its form (from its name, else from its
// header line, as every reader of recordings takes it), its run record and
// the settings taken from it (else from its name), and an index of blocks
// of whole samples. Samples are numbered in
// acquisition order over all channels; in All Channels a row's values take
// consecutive numbers in channel order.
//
// The index is built on a worker thread (IndexWorker); the blocks it makes
// are taken in by TakeIndexed, on the owner's thread, which is the only one
// that reads or changes this object. Until the whole file is indexed a Raw
// file shows its full length with the blocks not yet read marked (a first
// sample of blocks spread over it comes first); a text one grows as it is
// read, as a file being written does.
//
// Only whole samples are ever read: a word or line still being written is
// left for a later Refresh. A line that is not what the logger writes stops
// the reading there; Damage() says where and why, and what came before it
// stays readable.
//
// The file may change under it in every way: cut short, written anew from
// its start or in place, replaced at its path or deleted. Nothing then
// faults (the file is only read at offsets into buffers, and a read past a
// cut comes back short), Refresh notices and says what happened, and the
// index is never kept for bytes other than those it was built from: a
// file cut short or rewritten is indexed again from its start, a replaced
// one opened anew. A write in place that leaves the size and the bytes
// marked as they were is told by the file's modification time, at the
// second Refresh in a row to find it moved with the size unchanged and no
// writer holding the file: a recording's writer moves the time before the
// size, and by the next poll its size has grown.
class Recording {
 public:
  static constexpr std::uint32_t kRawBlockWords = recording::kRawBlockWords;
  // Growth up to this much is indexed at once by Refresh; more, on the worker.
  static constexpr std::uint64_t kInlineGrowthBytes = std::uint64_t{4} << 20;

  enum class Indexing {
    // The whole file before the constructor (and each Refresh) returns.
    Whole,
    // On the worker; TakeIndexed brings in what it has done.
    InBackground,
  };

  // `path` as the system takes it (bytes on Linux, UTF-8 on Windows),
  // opened through `env`, which outlives this (a replacement at the path
  // is opened through it too). Throws RecordingError when the file cannot
  // be read or is not a recording in the form that its name or header
  // claims. `hooks` go to every worker that indexes it.
  Recording(platform::Env& env, const std::string& path, Indexing indexing = Indexing::Whole,
            IndexingHooks hooks = {});
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  const std::string& Path() const { return filePath_; }
  std::uint8_t Form() const { return form_; }
  // False when the name has none of the four endings and the form was
  // taken from the file's contents.
  bool FormFromName() const { return formFromName_; }
  // The run record beside the file, read as it was opened (and again when
  // it is read from its start anew): Found false without one.
  const RunRecord& Record() const { return record_; }
  // Words per second over all channels, the record's or the name's (none
  // without either).
  std::optional<double> Rate() const { return settings_.Rate; }
  // When the run started, to the microsecond by the record, to the second
  // by the name; and its range, whose calibration gives the samples in
  // volts (none: counts only).
  const std::optional<format::LocalTime>& Start() const { return settings_.Start; }
  std::optional<format::Calibration> Calibration() const { return settings_.Calibration(); }
  // Whether those are the record's rather than the name's.
  bool SettingsFromRecord() const { return settings_.FromRecord; }

  // The samples shown: a Raw file's whole words, indexed or not; a text
  // file's samples, while the worker indexes it an estimate from the part
  // read so far, so that a picture of it shows its whole length too.
  std::uint64_t WordCount() const { return words_; }
  // The first samples, this many, are indexed (all but a Raw file's blocks
  // not read yet); those after are still loading.
  std::uint64_t IndexedWords() const { return form_ == format::lfRaw ? words_ : reach_.Words; }
  // The index. A Raw block not read yet is all zeros: no words, no place.
  using BlockIndex = std::vector<SampleBlock, ZeroedAllocator<SampleBlock>>;
  const BlockIndex& Blocks() const { return blocks_; }
  // The index's blocks by groups of BlockGroup::kBlocks.
  const std::vector<BlockGroup>& Groups() const { return groups_; }
  // The count, sum and sum of squares per channel of group `group`'s
  // blocks with samples (those of its Summary); null when not known (a
  // block read anew from a file cut short since, until Refresh reads it
  // again), when only its blocks tell.
  const SampleSums* SumsOfGroup(std::size_t group) const { return groupSums_.Of(group); }
  // Text: blocks of lines sampled over a large file before the index
  // reaches them, each placed at an estimated sample number (FirstWord);
  // what the plot shows, shaded, past the samples indexed.
  const std::vector<SampleBlock>& Preview() const { return preview_; }
  // The samples of block `index`, in order, into `out` (replaced); none for
  // a Raw block not indexed yet.
  void DecodeBlock(std::size_t index, std::vector<format::Sample>& out) const;
  // Sample `word` (less than WordCount()); an invalid one past IndexedWords().
  format::Sample At(std::uint64_t word) const;
  // The block holding sample `word`.
  std::size_t BlockOf(std::uint64_t word) const;

  bool IndexingNow() const { return worker_ != nullptr; }
  // How much of the file is indexed, 0 to 1.
  double IndexedFraction() const;
  // The same in whole percent, rounded down exactly: 29 bytes of 100 are 29,
  // where the double 0.29 times 100 would give 28.999999999999996.
  int IndexedPercent() const;
  // Takes in the blocks the worker indexed since the last call; true when
  // the index changed.
  bool TakeIndexed();
  // Waits for the worker and takes in all it did.
  void WaitUntilIndexed();

  // Reads what was appended since the last call, or the file again when it
  // was cut short, rewritten or replaced; true when the samples changed.
  // While the worker indexes, growth waits until it is done. LastChange()
  // and Notice() say what it found. Throws RecordingError when the file or
  // its path cannot be looked at.
  bool Refresh();
  FileChange LastChange() const { return lastChange_; }
  // What Refresh last found out of the ordinary (the file shrank, was
  // replaced, ...), in words for the operator; empty until then.
  std::string Notice() const;
  // False once the file was deleted: what was read stays, nothing more comes.
  bool Following() const { return following_; }
  // Whether the file was cut short, rewritten, replaced or deleted since the
  // last Refresh: what a draw must not go ahead of. Cheap; never throws. A
  // write in place that only the time tells is left to Refresh's second
  // look.
  bool ChangedBeyondGrowth() const;

  // What another program changed in re-saving a text log, read all the
  // same: words for the operator, empty for a log as the logger wrote it.
  std::string Resaved() const;

  // Why reading stopped before the end of the file; empty while it reads well.
  const std::string& Damage() const { return reach_.Damage; }
  // Bytes past the last whole sample: a word or line not yet complete.
  std::uint64_t PendingBytes() const { return IndexingNow() ? 0 : fileSize_ - reach_.ParsedEnd; }

 private:
  FileChange Examine() const;
  // Rewritten when the file, of the size read and its marks as read, was
  // written in place since it was read (see the class comment); None else.
  FileChange WrittenInPlace();
  bool RefreshFrom(FileChange change);
  // Takes the file as it is now and indexes it from its start. Throws
  // RecordingError when it is not a recording in the form it claims.
  void ReadFromStart();
  // ReadFromStart, a failure kept as the damage; the run record read again.
  void ReadAgain();
  // The run record beside the file, and the settings taken from it.
  void ReadRecord();
  bool OpenReplacement();
  // Sets what Notice() tells, a shrink no longer.
  void Tell(std::string notice);
  void Grow(std::uint64_t size);
  void ClearIndex();
  void Mark();
  void SettleForm();
  void CheckHeader();
  // Indexes from the reach up to the size read: on the worker, or here
  // when it is little.
  void IndexOn();
  void Place(const std::vector<PlacedBlock>& blocks);
  void Place(std::span<const std::vector<PlacedBlock>> batches);
  // Puts one block in the index and notes its group as changed.
  void PutBlock(const PlacedBlock& placed, std::vector<std::size_t>& changed);
  // Sums group `group` up again from its blocks.
  void Regroup(std::size_t group);
  void TakeReach(IndexReach reach);
  void TakePreview(const std::vector<PreviewLines>& sampled);
  // Samples per byte of the lines sampled over a text file; 0 before any.
  double PreviewPerByte() const;

  std::string filePath_;
  std::string fileName_;
  Indexing indexing_;
  const IndexingHooks hooks_;
  std::uint8_t form_ = format::lfRaw;
  bool formFromName_ = true;
  RunRecord record_;
  RecordingSettings settings_;
  platform::Env& env_;
  std::unique_ptr<platform::RandomAccessFile> file_;
  // The size read, the times the file had then (asked after the size), and
  // some of the bytes read.
  std::uint64_t fileSize_ = 0;
  platform::FileTimes readTimes_;
  ReadMarks marks_;
  // The last Refresh found the file written in place: the next one to find
  // it so still takes it as rewritten.
  bool writtenInPlaceSeen_ = false;
  // Until the whole header line is there (a file just created), nothing
  // past it is read.
  bool headerComplete_ = false;
  IndexReach reach_;
  std::uint64_t words_ = 0;
  BlockIndex blocks_;
  // Text: the line reader's place before each block's first line.
  std::vector<recording::TextLineReader::Place> lineStarts_;
  std::vector<SampleBlock> preview_;
  std::uint64_t previewWords_ = 0;
  std::uint64_t previewBytes_ = 0;
  std::vector<BlockGroup> groups_;
  GroupSums groupSums_;
  // A read came back short: the file was cut short.
  mutable bool cutShort_ = false;
  // What a block is read into for drawing, reused from block to block.
  mutable std::vector<std::uint8_t> blockBytes_;
  bool following_ = true;
  FileChange lastChange_ = FileChange::None;
  std::string notice_;
  // The file shrank, last of what Notice() tells: from and to how many
  // bytes, and the samples that remained, once the worker has indexed them
  // again (until then the notice counts those shown so far, as WordCount).
  struct Shrink {
    std::uint64_t From = 0;
    std::uint64_t To = 0;
    std::optional<std::uint64_t> Remained;
  };
  std::optional<Shrink> shrink_;
  // Declared last: it reads *file_, so it goes first.
  std::unique_ptr<IndexWorker> worker_;
};

}  // namespace recording
