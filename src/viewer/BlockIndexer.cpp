/*
 * Turns a log file, raw words or text lines, into blocks that hold each channel's lowest and
 * highest counts and the number of invalid words. Step takes the next piece from reach_.ParsedEnd,
 * appends the blocks it touched to `out` and moves reach_ on; the caller repeats it while it
 * returns true. Raw blocks have fixed places in the file, so IndexRawBlock can also fill one out
 * of order. Text blocks end where their lines end, so they are built strictly in order through
 * open_ and nextIndex_.
 */
#include "viewer/BlockIndexer.h"

#include <algorithm>
#include <array>
#include <climits>

#include "format/SampleWord.h"
#include "platform/MappedFile.h"
#include "format/FormOfFile.h"

namespace viewer {

namespace SampleWord = format::SampleWord;

// Returns null when the line was parsed into `out`, otherwise the reason it was refused.
// `lineIndex` counts from 0 at the first line after the header and is cut to 32 bits: index
// 2147483648 reaches ParseAllChannelsLine as -2147483648.
const char* ParseLogLine(std::uint8_t form, std::string_view line, std::uint64_t lineIndex,
                         format::LineSamples& out) {
  switch (form) {
    case format::lfSingleSample: return format::ParseSingleSampleLine(line, out);
    case format::lfClearAll: return format::ParseClearAllLine(line, static_cast<std::uint32_t>(lineIndex), out);
    case format::lfAllChannels:
      return format::ParseAllChannelsLine(line, static_cast<std::int32_t>(static_cast<std::uint32_t>(lineIndex)), out);
    case format::lfRaw: break;
  }
  return "not a text form";
}

// Adds to what `block` already holds, so a block can be filled in several calls; its Offset and
// FirstWord are left to the caller.
void AddRawWords(const std::uint8_t* bytes, std::size_t count, SampleBlock& block) {
  // Slot 8 counts the invalid words. Each word goes to its slot without a
  // branch: the loop then runs at a few cycles a word, as the whole index
  // of a file waits on it.
  constexpr unsigned kInvalidSlot = format::kChannels;
  std::array<std::int32_t, kInvalidSlot + 1> low;
  std::array<std::int32_t, kInvalidSlot + 1> high;
  std::array<std::uint32_t, kInvalidSlot + 1> seen{};
  // Start at the opposite extremes, so the first word of a slot sets both its bounds.
  low.fill(INT32_MAX);
  high.fill(INT32_MIN);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t word = format::WordAt(bytes + 4 * i);
    const unsigned slot = SampleWord::IsInvalid(word) ? kInvalidSlot : SampleWord::Channel(word);
    const std::int32_t counts = SampleWord::Counts(word);
    low[slot] = std::min(low[slot], counts);
    high[slot] = std::max(high[slot], counts);
    ++seen[slot];
  }
  // Invalid words count here too: StepRaw works out from Words how much room the block has left.
  block.Words += static_cast<std::uint32_t>(count);
  block.Invalid += seen[kInvalidSlot];
  for (unsigned c = 0; c < format::kChannels; ++c) {
    // A channel without words still holds the starting extremes, which must not be narrowed to 16
    // bits and merged.
    if (seen[c] == 0) continue;
    SampleBlock one;
    one.Present = static_cast<std::uint8_t>(1u << c);
    one.Min[c] = static_cast<std::int16_t>(low[c]);
    one.Max[c] = static_cast<std::int16_t>(high[c]);
    block.Merge(one);
  }
}

BlockIndexer::BlockIndexer(const platform::MappedFile& file, std::uint8_t form, IndexReach from,
                           std::size_t nextIndex)
    : file_(file), form_(form), reach_(std::move(from)), nextIndex_(nextIndex) {}

// Resumes a text block begun earlier: the next lines are added to it, and it is put out again
// under the same index.
void BlockIndexer::ContinueBlock(std::size_t index, const SampleBlock& block) {
  nextIndex_ = index;
  open_ = block;
  hasOpen_ = true;
}

// The span returned points into piece_, so the next Copy overwrites it or, when the buffer grows,
// leaves it dangling. A short read returns what was got and sets CutShort, after which Step does
// nothing more.
std::span<const std::uint8_t> BlockIndexer::Copy(std::uint64_t offset, std::size_t size, bool scattered) {
  if (piece_.size() < size) piece_.resize(size);
  const std::span<std::uint8_t> into = std::span(piece_).first(size);
  // Bytes the mapping does not reach yet are not looked at: the file is
  // indexed as far as it was mapped.
  const std::size_t got = scattered || offset + size > file_.MappedSize() ? file_.Read(offset, into)
                                                                          : file_.ReadThrough(offset, into);
  if (got < size) reach_.CutShort = true;
  return std::span<const std::uint8_t>(piece_).first(got);
}

// Leaves ParsedEnd alone, so a later pass with Step still covers this block. Returns false, adding
// nothing, when the block lies past the last whole word or cannot be read in full.
bool BlockIndexer::IndexRawBlock(std::size_t index, std::uint64_t fileSize, std::vector<PlacedBlock>& out) {
  const std::uint64_t offset = std::uint64_t{index} * kRawBlockWords * 4;
  // Drops a word still being written: 4099 bytes give 4096.
  const std::uint64_t whole = fileSize / 4 * 4;
  if (offset >= whole) return false;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kRawBlockWords * 4, whole - offset));
  const std::span<const std::uint8_t> bytes = Copy(offset, want, true);
  if (bytes.size() < want) return false;
  PlacedBlock placed{index, SampleBlock{}};
  placed.Block.Offset = offset;
  placed.Block.FirstWord = offset / 4;
  AddRawWords(bytes.data(), bytes.size() / 4, placed.Block);
  out.push_back(placed);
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
  const std::span<const std::uint8_t> bytes = Copy(reach_.ParsedEnd, want, false);
  const std::size_t got = bytes.size() / 4 * 4;
  // Raw blocks start at multiples of the block: one cut short at the
  // file's end is filled again, whole, when the file grows.
  std::size_t at = 0;
  while (at < got) {
    // With ParsedEnd at word kRawBlockWords + 5, the block has index 1, begins at word
    // kRawBlockWords and lacks its first 5 words.
    const std::uint64_t word = (reach_.ParsedEnd + at) / 4;
    const std::uint64_t blockFirst = word / kRawBlockWords * kRawBlockWords;
    PlacedBlock placed{static_cast<std::size_t>(word / kRawBlockWords), SampleBlock{}};
    placed.Block.Offset = blockFirst * 4;
    placed.Block.FirstWord = blockFirst;
    // A block begun before this piece: its first words again.
    if (blockFirst < word) {
      // The block is still in the caller's list: take it back and extend it, rather than list it
      // twice. If the caller has emptied the list, the head is read from the file again.
      if (!out.empty() && out.back().Index == placed.Index) {
        placed = out.back();
        out.pop_back();
      } else {
        std::vector<std::uint8_t> head(static_cast<std::size_t>(word - blockFirst) * 4);
        const std::size_t headGot = file_.Read(blockFirst * 4, head);
        if (headGot < head.size()) {
          reach_.CutShort = true;
          return false;
        }
        AddRawWords(head.data(), head.size() / 4, placed.Block);
      }
    }
    // Stops at the block's end or the piece's, so every later round begins on a block boundary.
    const std::size_t take = std::min<std::size_t>(kRawBlockWords - placed.Block.Words, (got - at) / 4);
    AddRawWords(bytes.data() + at, take, placed.Block);
    at += 4 * take;
    out.push_back(placed);
  }
  reach_.ParsedEnd += got;
  reach_.Words = reach_.ParsedEnd / 4;
  return bytes.size() == want && got > 0;
}

bool BlockIndexer::StepText(std::uint64_t end, std::vector<PlacedBlock>& out) {
  if (reach_.ParsedEnd >= end) return false;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, end - reach_.ParsedEnd));
  const std::span<const std::uint8_t> bytes = Copy(reach_.ParsedEnd, want, false);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  format::LineSamples samples;
  std::size_t at = 0;
  const char* problem = nullptr;
  bool grew = false;
  while (at < text.size()) {
    const auto newline = text.find('\n', at);
    if (newline == std::string_view::npos) break;  // the rest is still being written
    std::string_view line = text.substr(at, newline - at);
    if (!line.ends_with('\r')) {
      problem = "the line does not end in CR LF";
    } else {
      line.remove_suffix(1);
      problem = ParseLogLine(form_, line, reach_.Lines, samples);
    }
    if (problem != nullptr) break;
    // A new block is begun only between lines, so a line's samples stay together and a block may
    // run past kTextBlockWords by part of a line.
    if (!hasOpen_ || open_.Words >= kTextBlockWords) {
      if (hasOpen_) {
        out.push_back(PlacedBlock{nextIndex_, open_});
        ++nextIndex_;
      }
      open_ = SampleBlock{};
      open_.Offset = reach_.ParsedEnd + at;
      open_.FirstWord = reach_.Words;
      open_.FirstLine = reach_.Lines;
      hasOpen_ = true;
    }
    for (unsigned i = 0; i < samples.Count; ++i) open_.Add(samples.Items[i]);
    reach_.Words += samples.Count;
    ++reach_.Lines;
    grew = true;
    at = newline + 1;
  }
  // The open block is put out unfinished and nextIndex_ stays, so a later entry with the same
  // index holds these lines again, plus any added since.
  if (grew) out.push_back(PlacedBlock{nextIndex_, open_});
  // Only accepted lines are passed over; an unfinished last line is read again from its start by
  // the next step.
  reach_.ParsedEnd += at;
  if (problem == nullptr && at == 0 && bytes.size() == kPieceBytes) {
    // A megabyte without a line end: no line of the logger's is that long.
    problem = "the line is longer than any the logger writes";
  }
  if (problem != nullptr) {
    // The header is the file's line 1.
    reach_.Damage = "Line " + std::to_string(reach_.Lines + 2) + " is not " + format::ALog(form_) + "'s line (" + problem +
                    "); reading stopped there.";
    return false;
  }
  return bytes.size() == want && at > 0;
}

}  // namespace viewer
