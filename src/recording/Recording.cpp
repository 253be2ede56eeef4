#include "recording/Recording.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "format/LogFormat.h"
#include "platform/FileError.h"
#include "format/FormOfFile.h"
#include "recording/IndexWorker.h"
#include "recording/RecordingError.h"

namespace recording {

namespace {

std::vector<std::uint8_t> BytesAt(const platform::RandomAccessFile& file, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(file.ReadAt(offset, bytes));
  return bytes;
}

// Whether `marked`, read at `offset`, differs from the file now. Only what
// the file still holds is compared: a file cut short is the size's matter.
bool Differs(const platform::RandomAccessFile& file, std::uint64_t size, std::uint64_t offset,
             const std::vector<std::uint8_t>& marked) {
  if (offset >= size) return false;
  std::array<std::uint8_t, ReadMarks::kBytes> now{};
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>({marked.size(), size - offset, now.size()}));
  const std::size_t got = file.ReadAt(offset, std::span(now).first(count));
  return !std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(got), marked.begin());
}

// Takes the marks of the first `size` bytes of the file.
ReadMarks MarksOf(const platform::RandomAccessFile& file, std::uint64_t size) {
  ReadMarks marks;
  marks.Start = BytesAt(file, 0, static_cast<std::size_t>(std::min<std::uint64_t>(ReadMarks::kBytes, size)));
  marks.TailAt = size - std::min<std::uint64_t>(ReadMarks::kBytes, size);
  marks.Tail = BytesAt(file, marks.TailAt, static_cast<std::size_t>(size - marks.TailAt));
  return marks;
}

// Looks at the path and the open file: the identity of the one against the
// other, the open file's size against `readSize`, its bytes against
// `marks`. Cheap enough for every poll and every draw. Throws
// platform::FileError when the path or the file cannot be looked at.
FileChange ExamineFile(const platform::RandomAccessFile& file, const std::string& path, std::uint64_t readSize,
                       const ReadMarks& marks) {
  const auto atPath = platform::IdentityAt(path);
  if (!atPath) return FileChange::Deleted;
  if (*atPath != file.Identity()) return FileChange::Replaced;
  const std::uint64_t size = file.Size();
  if (Differs(file, size, 0, marks.Start) || Differs(file, size, marks.TailAt, marks.Tail)) {
    return FileChange::Rewritten;
  }
  if (size < readSize) return FileChange::Shrank;
  if (size > readSize) return FileChange::Grew;
  return FileChange::None;
}

std::unique_ptr<platform::RandomAccessFile> Open(platform::Env& env, const std::string& path) {
  try {
    return env.OpenRandomAccess(path);
  } catch (const platform::FileError& error) {
    throw RecordingError(error.what());
  }
}

}  // namespace

// The file is read at offsets into buffers, never mapped: another program
// may cut it short at any moment, and a read past the new end only comes
// back short, where a page of a mapping would fault; and a file of any
// size opens in a 32-bit process. Drawing cannot keep off the file, since
// zooming in decodes the blocks at the columns' borders; indexing reads it
// a megabyte at a time, drawing a block at a time, both into buffers kept
// from read to read.
Recording::Recording(platform::Env& env, const std::string& path, Indexing indexing, IndexingHooks hooks)
    : filePath_(path),
      fileName_(platform::FileNamePart(path)),
      indexing_(indexing),
      hooks_(std::move(hooks)),
      env_(env),
      file_(Open(env_, filePath_)),
      groupSums_(kRawBlockWords) {
  ReadRecord();
  ReadFromStart();
}

void Recording::ReadRecord() {
  record_ = ReadRunRecord(env_, filePath_);
  settings_ = SettingsOf(format::ParseLogFileName(fileName_), record_);
}

Recording::~Recording() = default;

void Recording::ClearIndex() {
  worker_.reset();
  // Given back, not cleared: the allocator leaves new places as calloc gave
  // them, so places kept from before would come back holding old blocks.
  blocks_ = BlockIndex();
  lineStarts_.clear();
  preview_.clear();
  previewWords_ = 0;
  previewBytes_ = 0;
  groups_.clear();
  groupSums_.Clear();
  reach_ = IndexReach{};
  words_ = 0;
  headerComplete_ = false;
  marks_ = {};
  writtenInPlaceSeen_ = false;
  cutShort_ = false;
}

void Recording::ReadFromStart() {
  ClearIndex();
  try {
    fileSize_ = file_->Size();
    readTimes_ = file_->Times();
  } catch (const platform::FileError& error) {
    fileSize_ = 0;
    throw RecordingError(error.what());
  }
  Mark();
  SettleForm();
  CheckHeader();
  IndexOn();
}

void Recording::SettleForm() {
  const format::FormOfFile settled = format::SettleForm(fileName_, AsText(marks_.Start));
  if (settled.HeldForm) throw RecordingError("It is " + settled.ConflictText() + ".");
  form_ = settled.Form;
  formFromName_ = settled.FromName;
  groupSums_ = GroupSums(form_ == format::lfRaw ? kRawBlockWords : kTextBlockWords);
}

void Recording::ReadAgain() {
  // A file written anew may be another run's, with a record of its own.
  ReadRecord();
  try {
    ReadFromStart();
  } catch (const RecordingError& error) {
    ReadMarks marks = std::move(marks_);
    ClearIndex();
    // Kept, so that the same contents are not read again at every poll.
    marks_ = std::move(marks);
    reach_.Damage = error.what();
  }
}

void Recording::Mark() {
  ReadMarks marks = MarksOf(*file_, fileSize_);
  // The first bytes, once all there, stay as they were first read: a look
  // at them between two polls must not take in a rewrite unnoticed.
  if (marks_.Start.size() == ReadMarks::kBytes) marks.Start = std::move(marks_.Start);
  marks_ = std::move(marks);
}

void Recording::CheckHeader() {
  if (form_ == format::lfRaw) {
    headerComplete_ = true;
    return;
  }
  if (headerComplete_) return;
  // The header line is read again with the lines after it; here it only
  // has to be there, as written or as another program re-saved it.
  const std::string_view start = AsText(marks_.Start);
  const auto lineEnd = start.find('\n');
  if (lineEnd == std::string_view::npos) {
    // A file just created may not hold its whole header yet.
    const std::string_view header = format::HeaderLine(form_);
    if (start.size() < header.size() && header.starts_with(start)) return;
  } else if (const auto match = format::MatchHeaderLine(start.substr(0, lineEnd)); match && match->Form == form_) {
    headerComplete_ = true;
    return;
  }
  throw RecordingError("It is named as " + format::ALog(form_) + " but does not begin with that log's header line.");
}

void Recording::IndexOn() {
  if (!headerComplete_) return;
  if (form_ == format::lfRaw) {
    // A Raw file's length is known before it is read: every block has its
    // place, block i words 1024 i on, and one not read yet holds no words.
    words_ = fileSize_ / 4;
    blocks_.resize(static_cast<std::size_t>((words_ + kRawBlockWords - 1) / kRawBlockWords));
    const std::size_t groups = (blocks_.size() + BlockGroup::kBlocks - 1) / BlockGroup::kBlocks;
    const std::size_t before = groups_.size();
    groups_.resize(groups);
    // The last group may have gained blocks. The new ones hold none filled:
    // their blocks are not even looked at, as no page of them is touched.
    if (before > 0) Regroup(before - 1);
    for (std::size_t group = before; group < groups; ++group) {
      groups_[group].Count = static_cast<std::uint32_t>(
          std::min(blocks_.size() - group * BlockGroup::kBlocks, BlockGroup::kBlocks));
    }
  }
  std::optional<PlacedBlock> open;
  if (form_ != format::lfRaw && !blocks_.empty() && blocks_.back().Words < kTextBlockWords) {
    open = PlacedBlock{blocks_.size() - 1, blocks_.back(), lineStarts_.back(), groupSums_.OpenBlock(blocks_.size() - 1)};
  }
  if (indexing_ == Indexing::InBackground && fileSize_ - reach_.ParsedEnd > kInlineGrowthBytes) {
    worker_ = std::make_unique<IndexWorker>(*file_, form_, reach_, blocks_.size(), open, fileSize_, hooks_);
    return;
  }
  // Little to read, or the whole file asked for: read here, the same way.
  BlockIndexer indexer(*file_, form_, reach_, blocks_.size(), open);
  std::vector<PlacedBlock> blocks;
  while (indexer.Step(fileSize_, blocks)) {
    Place(blocks);
    blocks.clear();
  }
  Place(blocks);
  TakeReach(indexer.Reach());
}

void Recording::Place(const std::vector<PlacedBlock>& blocks) { Place(std::span(&blocks, 1)); }

void Recording::Place(std::span<const std::vector<PlacedBlock>> batches) {
  std::vector<std::size_t> changed;
  for (const std::vector<PlacedBlock>& batch : batches) {
    for (const PlacedBlock& placed : batch) PutBlock(placed, changed);
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (std::size_t group : changed) Regroup(group);
}

void Recording::PutBlock(const PlacedBlock& placed, std::vector<std::size_t>& changed) {
  if (placed.Index >= blocks_.size()) blocks_.resize(placed.Index + 1);
  groupSums_.Put(blocks_[placed.Index], placed);
  blocks_[placed.Index] = placed.Block;
  if (form_ != format::lfRaw) {
    if (placed.Index >= lineStarts_.size()) lineStarts_.resize(placed.Index + 1);
    lineStarts_[placed.Index] = placed.Start;
  }
  const std::size_t group = placed.Index / BlockGroup::kBlocks;
  if (changed.empty() || changed.back() != group) changed.push_back(group);
}

void Recording::Regroup(std::size_t group) {
  if (group >= groups_.size()) groups_.resize(group + 1);
  BlockGroup summed;
  const std::size_t first = group * BlockGroup::kBlocks;
  const std::size_t end = std::min(blocks_.size(), first + BlockGroup::kBlocks);
  summed.Count = static_cast<std::uint32_t>(end - first);
  for (std::size_t index = first; index < end; ++index) {
    const SampleBlock& block = blocks_[index];
    if (block.Words == 0) continue;
    if (summed.Filled++ == 0) {
      summed.Summary.Offset = block.Offset;
      summed.Summary.FirstWord = block.FirstWord;
    }
    summed.Summary.Merge(block);
  }
  groups_[group] = summed;
}

double Recording::PreviewPerByte() const {
  return previewBytes_ == 0 ? 0 : static_cast<double>(previewWords_) / static_cast<double>(previewBytes_);
}

void Recording::TakePreview(const std::vector<PreviewLines>& sampled) {
  for (const PreviewLines& lines : sampled) {
    preview_.push_back(lines.Block);
    previewWords_ += lines.Block.Words;
    previewBytes_ += lines.Bytes;
  }
  // Each placed anew at the samples per byte of all the lines sampled so
  // far: the more, the nearer to where the index will put them.
  const std::uint64_t dataStart = format::HeaderLine(form_).size();
  const double perByte = PreviewPerByte();
  for (SampleBlock& block : preview_) {
    const std::uint64_t before = block.Offset > dataStart ? block.Offset - dataStart : 0;
    block.FirstWord = static_cast<std::uint64_t>(perByte * static_cast<double>(before));
  }
}

void Recording::TakeReach(IndexReach reach) {
  if (reach.CutShort) cutShort_ = true;
  reach_ = std::move(reach);
  if (form_ == format::lfRaw) return;
  words_ = reach_.Words;
  const std::uint64_t dataStart = format::HeaderLine(form_).size();
  if (!worker_ || fileSize_ <= dataStart) return;
  // Lines of one form are nearly of one length: the samples per byte of
  // the lines sampled over the file, else of those read.
  double perByte = PreviewPerByte();
  if (perByte == 0 && reach_.Words > 0 && reach_.ParsedEnd > dataStart) {
    perByte = static_cast<double>(reach_.Words) / static_cast<double>(reach_.ParsedEnd - dataStart);
  }
  const auto estimate = static_cast<std::uint64_t>(perByte * static_cast<double>(fileSize_ - dataStart));
  words_ = std::max(words_, estimate);
}

bool Recording::TakeIndexed() {
  if (!worker_) return false;
  std::vector<std::vector<PlacedBlock>> batches;
  std::vector<PreviewLines> sampled;
  IndexReach reach = worker_->Take(batches, sampled);
  // Asked after the taking: a worker that ended has nothing left then.
  const bool done = worker_->Done();
  const bool changed = !batches.empty() || reach.Words != reach_.Words || !sampled.empty();
  if (!sampled.empty()) TakePreview(sampled);
  Place(batches);
  if (done) worker_.reset();
  TakeReach(std::move(reach));
  if (done && shrink_ && !shrink_->Remained) shrink_->Remained = words_;
  return changed;
}

void Recording::WaitUntilIndexed() {
  if (!worker_) return;
  worker_->Wait();
  TakeIndexed();
}

std::string Recording::Resaved() const {
  const bool lf = form_ != format::lfRaw && reach_.Text.LfFile;
  if (!lf && !reach_.QuotesMissing) return {};
  std::string changes = lf ? "LF line ends" : "";
  if (reach_.QuotesMissing) changes += lf ? ", quotes missing" : "quotes missing";
  return "Re-saved by another program (" + changes + "); read as the logger wrote it.";
}

double Recording::IndexedFraction() const {
  if (!IndexingNow() || fileSize_ == 0) return 1.0;
  return static_cast<double>(reach_.ParsedEnd + reach_.AlsoIndexed) / static_cast<double>(fileSize_);
}

int Recording::IndexedPercent() const {
  if (!IndexingNow() || fileSize_ == 0) return 100;
  const std::uint64_t indexed = reach_.ParsedEnd + reach_.AlsoIndexed;
  const std::uint64_t size = fileSize_;
  // In two steps, so that no product can overflow.
  return static_cast<int>(indexed / size * 100 + indexed % size * 100 / size);
}

FileChange Recording::Examine() const {
  if (!following_) return FileChange::None;
  FileChange change = ExamineFile(*file_, filePath_, fileSize_, marks_);
  // A read that came back short saw the file cut short, even if it has
  // grown again since: what was read then cannot be trusted.
  if (cutShort_ && (change == FileChange::None || change == FileChange::Grew)) change = FileChange::Shrank;
  return change;
}

bool Recording::ChangedBeyondGrowth() const {
  try {
    const FileChange change = Examine();
    return change != FileChange::None && change != FileChange::Grew;
  } catch (const platform::FileError&) {
    return false;  // the next poll says why
  }
}

FileChange Recording::WrittenInPlace() {
  const bool written =
      following_ && file_->Times().Modified != readTimes_.Modified && !file_->HeldByWriter();
  const bool seenBefore = std::exchange(writtenInPlaceSeen_, written);
  return written && seenBefore ? FileChange::Rewritten : FileChange::None;
}

bool Recording::Refresh() {
  const bool indexed = TakeIndexed();
  try {
    FileChange change = Examine();
    if (change == FileChange::None) {
      change = WrittenInPlace();
    } else {
      writtenInPlaceSeen_ = false;
    }
    if (worker_ && (change == FileChange::None || change == FileChange::Grew)) {
      // The size read stays as it is while the worker reads up to it.
      lastChange_ = indexed ? FileChange::Grew : FileChange::None;
      return indexed;
    }
    worker_.reset();
    const bool changed = RefreshFrom(change);
    // The worker's last blocks, taken just now, changed the samples shown
    // though the file did not: said as growth, as while it ran, so that the
    // plot is drawn again (the indexing's timer has stopped with it).
    if (indexed && lastChange_ == FileChange::None) lastChange_ = FileChange::Grew;
    return changed || indexed;
  } catch (const platform::FileError& error) {
    throw RecordingError(error.what());
  }
}

bool Recording::RefreshFrom(FileChange change) {
  lastChange_ = change;
  switch (change) {
    case FileChange::None:
      return false;
    case FileChange::Grew: {
      const std::uint64_t before = words_;
      if (reach_.Damage.empty()) Grow(file_->Size());
      if (words_ == before && !worker_) lastChange_ = FileChange::None;
      return words_ != before;
    }
    case FileChange::Deleted:
      // The open file still reads as it was: what was read stays shown.
      following_ = false;
      Tell("The file was deleted; showing what was read.");
      return false;
    case FileChange::Replaced:
      return OpenReplacement();
    case FileChange::Shrank:
    case FileChange::Rewritten: {
      // Read again from the start: a file cut short may be being written
      // anew (a copy over it empties it first), and an index kept from
      // before would then describe bytes that are no longer there.
      const std::uint64_t before = fileSize_;
      ReadAgain();
      if (change == FileChange::Shrank && fileSize_ < before) {
        // What remains may be indexed on the worker: counted once it is.
        Tell({});
        shrink_ = Shrink{before, fileSize_, std::nullopt};
        if (!worker_) shrink_->Remained = words_;
      } else {
        lastChange_ = FileChange::Rewritten;
        Tell("The file was overwritten; reading it again from the start.");
      }
      return true;
    }
  }
  return false;
}

bool Recording::OpenReplacement() {
  try {
    file_ = env_.OpenRandomAccess(filePath_);
  } catch (const platform::FileError& error) {
    // Looked at again at the next poll: it may become readable.
    lastChange_ = FileChange::None;
    Tell(std::string("The file was replaced by one that cannot be read; showing what was read. ") + error.what());
    return false;
  }
  ReadAgain();
  Tell("The file was replaced; reading it again from the start.");
  return true;
}

void Recording::Tell(std::string notice) {
  notice_ = std::move(notice);
  shrink_.reset();
}

std::string Recording::Notice() const {
  if (!shrink_) return notice_;
  return "The file shrank from " + std::to_string(shrink_->From) + " to " + std::to_string(shrink_->To) +
         " bytes; showing the " + std::to_string(shrink_->Remained.value_or(words_)) + " samples that remain.";
}

void Recording::Grow(std::uint64_t size) {
  if (size < fileSize_) {
    // Cut short since it was looked at: the next Refresh reads it again.
    cutShort_ = true;
    return;
  }
  fileSize_ = size;
  readTimes_ = file_->Times();
  Mark();
  if (!headerComplete_) {
    try {
      CheckHeader();
    } catch (const RecordingError& error) {
      reach_.Damage = error.what();
      return;
    }
  }
  IndexOn();
}

void Recording::DecodeBlock(std::size_t index, std::vector<format::Sample>& out) const {
  out.clear();
  const SampleBlock& block = blocks_.at(index);
  if (form_ == format::lfRaw) {
    const std::span<const std::uint8_t> bytes =
        ReadInto(*file_, block.Offset, 4u * std::size_t{block.Words}, blockBytes_, cutShort_);
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) out.push_back(format::SampleOfWord(format::WordAt(bytes.data() + at)));
  } else {
    const std::uint64_t end = index + 1 < blocks_.size() ? blocks_[index + 1].Offset : reach_.ParsedEnd;
    const std::span<const std::uint8_t> bytes =
        ReadInto(*file_, block.Offset, static_cast<std::size_t>(end - block.Offset), blockBytes_, cutShort_);
    TextLineReader lines(form_, lineStarts_.at(index));
    // Lines read well when indexed; the bytes could only differ now if the
    // file was rewritten in place. Then the block is cut short.
    const auto line = [&](std::string_view text) {
      const LineRead& read = lines.Line(text);
      if (!read.Taken()) return false;
      for (unsigned i = 0; i < read.Samples.Count && out.size() < block.Words; ++i) out.push_back(read.Samples.Items[i]);
      return out.size() < block.Words;
    };
    TextLineSplitter(bytes.size() + 1).Feed(bytes, line, [] { return false; });
  }
  // Every block keeps its indexed length, whatever the bytes say now: a
  // file cut short or rewritten shows invalid words until it is read again.
  out.resize(block.Words, format::Sample{0, 0, true});
}

std::size_t Recording::BlockOf(std::uint64_t word) const {
  if (form_ == format::lfRaw) {
    // Blocks not read yet hold no place of their own.
    return blocks_.empty() ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(word / kRawBlockWords, blocks_.size() - 1));
  }
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), word,
                                      [](std::uint64_t w, const SampleBlock& b) { return w < b.FirstWord; });
  return after == blocks_.begin() ? 0 : static_cast<std::size_t>(after - blocks_.begin() - 1);
}

format::Sample Recording::At(std::uint64_t word) const {
  if (form_ == format::lfRaw) {
    std::array<std::uint8_t, 4> bytes{};
    if (file_->ReadAt(4 * word, bytes) < bytes.size()) {
      cutShort_ = true;
      return format::Sample{0, 0, true};
    }
    return format::SampleOfWord(format::WordAt(bytes.data()));
  }
  if (word >= reach_.Words) return format::Sample{0, 0, true};
  std::vector<format::Sample> samples;
  const std::size_t index = BlockOf(word);
  DecodeBlock(index, samples);
  return samples.at(static_cast<std::size_t>(word - blocks_[index].FirstWord));
}

}  // namespace recording
