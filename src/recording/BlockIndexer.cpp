/*
 * Turns a recording's bytes into blocks of summed samples, in file order or at scattered places.
 * Step reads on from the reach in pieces of at most 1 MiB: raw words land in blocks fixed by their
 * position, while text lines pass through a splitter and a line reader into a block that stays
 * open between calls. IndexRawBlock and PreviewTextAt read one block-sized stretch anywhere and
 * leave the parsed end and the line reader alone, but share the piece buffer with Step. Damage or
 * a short read noted in the reach stops further steps.
 */
#include "recording/BlockIndexer.h"

#include <algorithm>

#include "format/LogFormat.h"
#include "platform/Env.h"
#include "recording/RawWordSums.h"
#include "format/FormOfFile.h"

namespace recording {

// The line reader starts from reach_.Text, so reach_ must stay declared before lines_. With an
// open block given, its own index counts and `nextIndex` is ignored.
BlockIndexer::BlockIndexer(const platform::RandomAccessFile& file, std::uint8_t form, IndexReach from,
                           std::size_t nextIndex, std::optional<PlacedBlock> open)
    : file_(file),
      form_(form),
      reach_(std::move(from)),
      lines_(form, reach_.Text),
      nextIndex_(open ? open->Index : nextIndex),
      open_(std::move(open)) {}

// The buffer grows but never shrinks here, and the result is a view into it: the next read into
// the same buffer overwrites what the view shows.
std::span<const std::uint8_t> ReadInto(const platform::RandomAccessFile& file, std::uint64_t offset, std::size_t size,
                                       std::vector<std::uint8_t>& into, bool& cutShort) {
  if (into.size() < size) into.resize(size);
  const std::size_t got = file.ReadAt(offset, std::span(into).first(size));
  if (got < size) cutShort = true;
  return std::span<const std::uint8_t>(into).first(got);
}

std::span<const std::uint8_t> BlockIndexer::CopyScattered(std::uint64_t offset, std::size_t size, bool pastCache) {
  if (pastCache) {
    if (piece_.size() < size) piece_.resize(size);
    const std::size_t got = file_.ReadAtUncached(offset, std::span(piece_).first(size));
    // A short uncached read proves nothing about the file's length; the ordinary read below
    // decides whether it was cut short.
    if (got == size) return std::span<const std::uint8_t>(piece_).first(got);
  }
  return ReadInto(file_, offset, size, piece_, reach_.CutShort);
}

bool BlockIndexer::IndexRawBlock(std::size_t index, std::uint64_t fileSize, std::vector<PlacedBlock>& out,
                                 bool pastCache) {
  const std::uint64_t offset = std::uint64_t{index} * kRawBlockWords * 4;
  // One to three bytes at the end are no word yet: a size of 10 counts as 8.
  const std::uint64_t whole = fileSize / 4 * 4;
  if (offset >= whole) return false;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kRawBlockWords * 4, whole - offset));
  const std::span<const std::uint8_t> bytes = CopyScattered(offset, want, pastCache);
  // A block is added with all its wanted words or not at all.
  if (bytes.size() < want) return false;
  PlacedBlock placed{index, SampleBlock{.Offset = offset, .FirstWord = offset / 4}, {}, {}};
  AddRawWords(bytes.data(), bytes.size() / 4, placed.Block, placed.Sums);
  out.push_back(placed);
  return true;
}

bool BlockIndexer::PreviewTextAt(std::uint64_t offset, std::uint64_t fileSize, std::vector<PreviewLines>& out,
                                 bool pastCache) {
  constexpr std::size_t kStretch = std::size_t{kRawBlockWords} * 4;
  if (offset >= fileSize) return false;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kStretch, fileSize - offset));
  const std::span<const std::uint8_t> bytes = CopyScattered(offset, want, pastCache);
  const std::string_view text = AsText(bytes);
  // The first line end closes a line begun before the stretch.
  std::size_t at = offset == 0 ? 0 : text.find('\n');
  if (at == std::string_view::npos) return false;
  // A stretch that happens to begin at a line start loses that line too, as the bytes before it
  // are not looked at.
  if (offset != 0) ++at;
  const std::size_t firstEnd = text.find('\n', at);
  if (firstEnd == std::string_view::npos) return false;
  // Past a header, the channels before unknown.
  TextLineReader::Place place{.Line = 1,
                              .Recent = format::RecentChannels::Unknown(),
                              .LfFile = firstEnd == at || text[firstEnd - 1] != '\r'};
  const std::string_view first = text.substr(at, firstEnd - at);
  // The numbering is picked up from the stretch's own first line, since the lines before it were
  // not read; 0 when that line gives no number.
  if (form_ == format::lfClearAll) place.NextNumber = format::ClearAllLineNumber(first).value_or(0);
  if (form_ == format::lfAllChannels) {
    place.NextNumber = static_cast<std::uint32_t>(format::AllChannelsRowNumber(first).value_or(0));
  }
  // A reader and a splitter of its own, so that Step's place in the file is not disturbed.
  TextLineReader lines(form_, place);
  PreviewLines preview;
  preview.Block.Offset = offset + at;
  const auto line = [&](std::string_view taken) {
    const LineRead& read = lines.Line(taken);
    // A line that does not read ends the preview, but the samples taken before it are kept.
    if (!read.Taken()) return false;
    for (unsigned i = 0; i < read.Samples.Count; ++i) preview.Block.Add(read.Samples.Items[i]);
    preview.Bytes += taken.size() + 1;
    return true;
  };
  TextLineSplitter(bytes.size() + 1).Feed(bytes.subspan(at), line, [] { return false; });
  if (preview.Block.Words == 0) return false;
  out.push_back(preview);
  return true;
}

bool BlockIndexer::Step(std::uint64_t end, std::vector<PlacedBlock>& out) {
  if (!reach_.Damage.empty() || reach_.CutShort) return false;
  return form_ == format::lfRaw ? StepRaw(end, out) : StepText(end, out);
}

bool BlockIndexer::StepRaw(std::uint64_t end, std::vector<PlacedBlock>& out) {
  const std::uint64_t whole = end / 4 * 4;
  if (reach_.ParsedEnd >= whole) return false;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, whole - reach_.ParsedEnd));
  const std::span<const std::uint8_t> bytes = ReadInto(file_, reach_.ParsedEnd, want, piece_, reach_.CutShort);
  const std::size_t got = bytes.size() / 4 * 4;
  // Raw blocks start at multiples of the block: one cut short at the
  // file's end is filled again, whole, when the file grows.
  std::size_t at = 0;
  while (at < got) {
    // With ParsedEnd at 6000, `word` is 1500, in block 1, which starts at word 1024: its first 476
    // words are needed again, and up to 548 more are taken from this piece. Only the first turn of
    // the loop can start mid-block.
    const std::uint64_t word = (reach_.ParsedEnd + at) / 4;
    const std::uint64_t blockFirst = word / kRawBlockWords * kRawBlockWords;
    PlacedBlock placed{static_cast<std::size_t>(word / kRawBlockWords),
                       SampleBlock{.Offset = blockFirst * 4, .FirstWord = blockFirst}, {}, {}};
    // A block begun before this piece: its first words again.
    if (blockFirst < word) {
      // The last step left this block unfinished in the same `out`: it is taken back and filled
      // on, not listed twice.
      if (!out.empty() && out.back().Index == placed.Index) {
        placed = out.back();
        out.pop_back();
      } else {
        head_.resize(static_cast<std::size_t>(word - blockFirst) * 4);
        const std::size_t headGot = file_.ReadAt(blockFirst * 4, head_);
        if (headGot < head_.size()) {
          reach_.CutShort = true;
          // Nothing has been added and ParsedEnd has not moved, so the reach still describes only
          // what was indexed.
          return false;
        }
        AddRawWords(head_.data(), head_.size() / 4, placed.Block, placed.Sums);
      }
    }
    const std::size_t take = std::min<std::size_t>(kRawBlockWords - placed.Block.Words, (got - at) / 4);
    AddRawWords(bytes.data() + at, take, placed.Block, placed.Sums);
    at += 4 * take;
    out.push_back(placed);
  }
  reach_.ParsedEnd += got;
  reach_.Words = reach_.ParsedEnd / 4;
  // A short read gives false, yet the blocks made from what came are already in `out`.
  return bytes.size() == want && got > 0;
}

// ParsedEnd counts whole lines only, and the splitter keeps the bytes of an unfinished one: with
// ParsedEnd at 1000 and 30 bytes held, the next read starts at 1030.
bool BlockIndexer::StepText(std::uint64_t end, std::vector<PlacedBlock>& out) {
  // Read on past the part of a line the splitter holds from the last piece.
  const std::uint64_t from = reach_.ParsedEnd + splitter_.Rest().size();
  if (from >= end) return false;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, end - from));
  const std::span<const std::uint8_t> bytes = ReadInto(file_, from, want, piece_, reach_.CutShort);
  const recording::LineRead* damaged = nullptr;
  bool grew = false;
  const auto line = [&](std::string_view text) {
    // Judged before the line is read, so a line's samples stay in one block, which may run over:
    // 255 words and a row of 8 make 263.
    const bool blockFull = !open_ || open_->Block.Words >= kTextBlockWords;
    // Kept only when a block starts here: the place before its first line.
    const recording::TextLineReader::Place before = blockFull ? lines_.Here() : recording::TextLineReader::Place{};
    const recording::LineRead& read = lines_.Line(text);
    // Left before ParsedEnd moves, so the reach ends in front of the damaged line.
    if (read.Damage != nullptr) {
      damaged = &read;
      return false;
    }
    if (read.QuotesMissing) reach_.QuotesMissing = true;
    const std::uint64_t lineStart = reach_.ParsedEnd;
    reach_.ParsedEnd += text.size() + 1;
    // A header moves the parsed end but opens no block, so the first block's offset lies behind
    // it.
    if (read.Header) return true;
    if (blockFull) {
      if (open_) {
        out.push_back(*open_);
        ++nextIndex_;
      }
      open_ = PlacedBlock{nextIndex_, SampleBlock{.Offset = lineStart, .FirstWord = reach_.Words}, before, {}};
    }
    for (unsigned i = 0; i < read.Samples.Count; ++i) {
      open_->Block.Add(read.Samples.Items[i]);
      open_->Sums.Add(read.Samples.Items[i]);
    }
    reach_.Words += read.Samples.Count;
    grew = true;
    return true;
  };
  // A megabyte without a line end: no line of the logger's is that long.
  const auto tooLong = [&] {
    damaged = &lines_.Damaged("the line is longer than any the logger writes");
    return false;
  };
  splitter_.Feed(bytes, line, tooLong);
  // A copy goes out while open_ keeps filling, so a later step can give the same index again.
  // Lines read before any damage are handed on too.
  if (grew) out.push_back(*open_);
  reach_.Text = lines_.Here();
  // After damage the reader stands past the damaged line; nothing reads
  // on from there, as the file is read again from its start.
  if (damaged != nullptr) {
    reach_.Damage = "Line " + std::to_string(damaged->Number) + " is not " + format::ALog(form_) + "'s line (" +
                    damaged->Damage + "); reading stopped there.";
    return false;
  }
  return bytes.size() == want;
}

}  // namespace recording
