#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recording/SampleBlock.h"
#include "recording/SampleSums.h"
#include "recording/TextLineReader.h"
#include "recording/TextLineSplitter.h"

namespace platform {
class RandomAccessFile;
}

namespace recording {

inline constexpr std::uint32_t kRawBlockWords = 1024;
inline constexpr std::uint32_t kTextBlockWords = 256;

// A block of the index and its place in it. Raw blocks have fixed places
// (block i holds words 1024 i on), so they can be filled in any order;
// text blocks come in file order, the last one again each time it grew.
struct PlacedBlock {
  std::size_t Index = 0;
  SampleBlock Block;
  // Text: the line reader's place before the block's first line, from
  // which the block's lines read alone.
  recording::TextLineReader::Place Start;
  // Its samples summed, for the index's sums of its group.
  SampleSums Sums;
};

// Lines sampled from a text file before it is read in order: their
// samples, where they begin, and the bytes they take.
struct PreviewLines {
  SampleBlock Block;
  std::uint64_t Bytes = 0;
};

// How far an index reaches: the bytes parsed (whole words or lines), the
// samples in them, where the line reader stands after them, and why it
// stopped short of the file's end.
struct IndexReach {
  std::uint64_t ParsedEnd = 0;
  std::uint64_t Words = 0;
  recording::TextLineReader::Place Text;
  // Text: a line without the quotes the logger writes was read (another
  // program re-saved the file, as Text.LfFile also tells).
  bool QuotesMissing = false;
  // Raw: bytes past ParsedEnd indexed already, by a pass over a later part
  // of the file; only a measure of progress.
  std::uint64_t AlsoIndexed = 0;
  std::string Damage;
  // A read came back short of bytes the file held: it was cut short.
  bool CutShort = false;
};

// Reads `size` bytes from `offset` into `into`, which is kept from read to
// read, and returns those that came: fewer, and `cutShort` set, when the
// file was cut short meanwhile.
std::span<const std::uint8_t> ReadInto(const platform::RandomAccessFile& file, std::uint64_t offset, std::size_t size,
                                       std::vector<std::uint8_t>& into, bool& cutShort);

// Builds a recording's index of blocks from the file's bytes, a piece at a
// time, so that whoever drives it (the window's worker thread, or a poll
// that found a little more) can hand the blocks on and stop between
// pieces. It keeps only its own state; the file is only read.
class BlockIndexer {
 public:
  // How much of the file is read and indexed at a time.
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  // Goes on from `from`; the next text block it starts is block
  // `nextIndex` of the index. Text: `open` is the index's last block, not
  // yet full, which it goes on filling.
  BlockIndexer(const platform::RandomAccessFile& file, std::uint8_t form, IndexReach from, std::size_t nextIndex,
               std::optional<PlacedBlock> open = std::nullopt);

  // Raw only: indexes block `index` alone, wherever it lies. For a first
  // picture of a large file before it is read in order. `pastCache`: read
  // past the system's cache where it can (RandomAccessFile::ReadAtUncached).
  bool IndexRawBlock(std::size_t index, std::uint64_t fileSize, std::vector<PlacedBlock>& out,
                     bool pastCache = false);
  // Text only: the samples of the whole lines in the block-sized stretch
  // at `offset`, appended to `out` for a first picture of a large file
  // before it is read in order. The words before them are not known, so
  // the fields that follow from them go unchecked, and so is their place:
  // FirstWord is left for the owner to estimate. False when the stretch
  // holds no line that reads.
  bool PreviewTextAt(std::uint64_t offset, std::uint64_t fileSize, std::vector<PreviewLines>& out,
                     bool pastCache = false);

  // Indexes one piece of the bytes before `end` and appends the blocks it
  // filled or grew to `out`; false when nothing more can be read (the end
  // is reached, a word or line is still incomplete, the file is damaged
  // there or was cut short).
  bool Step(std::uint64_t end, std::vector<PlacedBlock>& out);

  const IndexReach& Reach() const { return reach_; }

 private:
  bool StepRaw(std::uint64_t end, std::vector<PlacedBlock>& out);
  bool StepText(std::uint64_t end, std::vector<PlacedBlock>& out);
  // ReadInto the piece buffer for a block read alone, past the cache where
  // it can (`pastCache`); through the cache when that comes back short.
  std::span<const std::uint8_t> CopyScattered(std::uint64_t offset, std::size_t size, bool pastCache);

  const platform::RandomAccessFile& file_;
  std::uint8_t form_;
  IndexReach reach_;
  // Splits and reads the text lines on from where the reach stands.
  TextLineSplitter splitter_{kPieceBytes};
  recording::TextLineReader lines_;
  // The text block being filled, and its place.
  std::size_t nextIndex_ = 0;
  std::optional<PlacedBlock> open_;
  std::vector<std::uint8_t> piece_;
  // The first words of a Raw block begun before the piece being read.
  std::vector<std::uint8_t> head_;
};

}  // namespace recording
