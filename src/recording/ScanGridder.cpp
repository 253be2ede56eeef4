/*
 * Turns a stream of raw words into rows of W cells and passes them to a sink in blocks, with each
 * loss reported as it is met. AddRaw tries a run of whole scans first and falls back to placing a
 * single word, then tries again, so it finds its way back to the fast path after a break. Both
 * paths begin a scan through BeginScan and share the scan number, the last channel placed and the
 * row pointers, which are null outside the range. BeginScan calls Flush when a block is full;
 * Finish flushes what remains and must come after the last AddRaw.
 */
#include "recording/ScanGridder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "format/Sample.h"
#include "format/SampleWord.h"

namespace recording {

namespace SampleWord = format::SampleWord;

namespace {

// The invalid flag and the channel: a word of a whole scan's channel c has
// exactly c << 20 under this mask.
constexpr std::uint32_t kFlagAndChannel = 0x80700000u;

// Four words at a time, where a scan is whole quads (4 and 8 channels):
// gcc's and clang's vectors, which become SSE2 where the target has it and
// plain code elsewhere. Never passed by value: where the target has no SSE,
// that would change the calling convention.
using Quad = std::uint32_t __attribute__((vector_size(16)));
using Halves = std::int16_t __attribute__((vector_size(16)));

// True when the W words at `at` are valid and carry channels 0 to W-1 in order. Differences are
// gathered with OR and tested once at the end. The caller must have 4 * W bytes there; their
// alignment does not matter, as the quads are copied out.
template <unsigned W>
bool IsWholeScan(const std::uint8_t* at) {
  if constexpr (W % 4 == 0) {
    const Quad mask = {kFlagAndChannel, kFlagAndChannel, kFlagAndChannel, kFlagAndChannel};
    Quad differ = {0, 0, 0, 0};
    for (unsigned q = 0; q < W / 4; ++q) {
      Quad words;
      std::memcpy(&words, at + 16 * q, sizeof words);
      const std::uint32_t c = 4 * q;
      // For W = 8 the second quad is held against channels 4 to 7: a valid channel 5 in its first
      // lane leaves 1 << 20, an invalid word leaves the top bit.
      differ |= (words & mask) ^ Quad{c << 20, (c + 1) << 20, (c + 2) << 20, (c + 3) << 20};
    }
    std::uint64_t folded[2];
    std::memcpy(folded, &differ, sizeof folded);
    return (folded[0] | folded[1]) == 0;
  } else {
    // Most words that begin no whole scan are not channel 0: one look.
    if ((format::WordAt(at) & kFlagAndChannel) != 0) return false;
    std::uint32_t differ = 0;
    for (unsigned c = 1; c < W; ++c) differ |= (format::WordAt(at + 4 * c) & kFlagAndChannel) ^ (c << 20);
    return differ == 0;
  }
}

// Writes all W cells of both rows, since BeginScan leaves old contents in them. The words must
// have passed IsWholeScan.
template <unsigned W>
void PlaceWholeScan(const std::uint8_t* at, std::int16_t* counts, std::uint8_t* missing) {
  if constexpr (W == 8) {
    // The counts are the even halves of the little-endian words.
    Halves low;
    Halves high;
    std::memcpy(&low, at, sizeof low);
    std::memcpy(&high, at + 16, sizeof high);
    // Indices from 8 on pick from `high`, so 8, 10, 12 and 14 are the counts of channels 4 to 7.
    const Halves even = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
    std::memcpy(counts, &even, sizeof even);
  } else if constexpr (W == 4) {
    Halves words;
    std::memcpy(&words, at, sizeof words);
    // Only the first four lanes are stored; the repeated indices just fill the vector.
    const Halves even = __builtin_shufflevector(words, words, 0, 2, 4, 6, 0, 2, 4, 6);
    std::memcpy(counts, &even, 4 * sizeof(std::int16_t));
  } else {
    for (unsigned c = 0; c < W; ++c) counts[c] = SampleWord::Counts(format::WordAt(at + 4 * c));
  }
  std::memset(missing, 0, W);
}

}  // namespace

// An end past 64 bits is held at the largest value instead of wrapping below `first`. With 8
// channels and no block size given, a block is 262144 / 8 = 32768 scans.
ScanGridder::ScanGridder(unsigned channels, GridSink& sink, std::uint64_t first, std::optional<std::uint64_t> count,
                         std::size_t blockScans, bool wholeScans)
    : channels_(channels),
      sink_(sink),
      first_(first),
      end_(count && *count <= std::numeric_limits<std::uint64_t>::max() - first ? first + *count
                                                                                 : std::numeric_limits<std::uint64_t>::max()),
      blockScans_(blockScans != 0 ? blockScans : std::max<std::size_t>(1, kBlockCells / channels)),
      wholeScans_(wholeScans ? WholeScansFor(channels) : nullptr),
      counts_(2 * blockScans_ * channels, 0),
      missing_(2 * blockScans_ * channels, 1),
      blockFirst_(first) {}

ScanGridder::WholeScansRun ScanGridder::WholeScansFor(unsigned channels) {
  switch (channels) {
    case 1: return &ScanGridder::WholeScans<1>;
    case 2: return &ScanGridder::WholeScans<2>;
    case 3: return &ScanGridder::WholeScans<3>;
    case 4: return &ScanGridder::WholeScans<4>;
    case 5: return &ScanGridder::WholeScans<5>;
    case 6: return &ScanGridder::WholeScans<6>;
    case 7: return &ScanGridder::WholeScans<7>;
    case 8: return &ScanGridder::WholeScans<8>;
    default: return nullptr;
  }
}

void ScanGridder::AddRaw(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* at = bytes.data();
  // One to three bytes left over are dropped, not kept for the next call. A scan may be split
  // between calls, though: its words then go through AddWord.
  const std::uint8_t* const end = at + bytes.size() / 4 * 4;
  const std::size_t scanBytes = 4 * std::size_t{channels_};
  while (at != end) {
    if (wholeScans_ != nullptr) {
      const std::size_t whole = (this->*wholeScans_)(at, static_cast<std::size_t>(end - at) / scanBytes);
      at += whole * scanBytes;
      word_ += whole * channels_;
      if (at == end) break;
    }
    AddWord(format::WordAt(at));
    at += 4;
    ++word_;
  }
}

template <unsigned W>
std::size_t ScanGridder::WholeScans(const std::uint8_t* at, std::size_t scans) {
  constexpr std::size_t kScanBytes = 4 * W;
  std::size_t done = 0;
  while (done < scans && IsWholeScan<W>(at + done * kScanBytes)) {
    BeginScan();  // its row is filled whole
    previous_ = static_cast<int>(W) - 1;
    if (countsRow_ == nullptr) {  // outside the range: no cell
      ++done;
      continue;
    }
    // The scans after it fill the rows after its own, as far as the block
    // and the range reach.
    const std::uint64_t room = std::min<std::uint64_t>(blockScans_ - (scan_ - blockFirst_), end_ - scan_);
    // At least 1, because BeginScan has just made room for the current scan. In a block of 4 scans
    // from scan 0, scan 2 leaves room for 2.
    const auto limit = static_cast<std::size_t>(std::min<std::uint64_t>(scans - done, room));
    const std::uint8_t* words = at + done * kScanBytes;
    std::int16_t* counts = countsRow_;
    std::uint8_t* missing = missingRow_;
    std::size_t run = 0;
    for (;;) {
      PlaceWholeScan<W>(words, counts, missing);
      ++run;
      if (run == limit) break;
      words += kScanBytes;
      // Tested before the rows advance, so they stay on the last scan placed.
      if (!IsWholeScan<W>(words)) break;
      counts += W;
      missing += W;
    }
    // BeginScan has already counted the run's first scan: a run of 3 begun at scan 5 ends at scan
    // 7.
    scan_ += run - 1;
    countsRow_ = counts;
    missingRow_ = missing;
    filled_ += run * W;
    done += run;
  }
  return done;
}

// Invalid and stray words return before `previous_` changes, so they never begin a scan.
void ScanGridder::AddWord(std::uint32_t word) {
  if (SampleWord::IsInvalid(word)) {
    if (InRange(LossScan())) {
      ++totals_.InvalidWords;
      sink_.Invalid(InvalidWord{word_, SampleWord::InvalidPayload(word), LossScan()});
    }
    return;
  }
  const unsigned channel = SampleWord::Channel(word);
  if (channel >= channels_) {
    if (InRange(LossScan())) {
      ++totals_.StrayWords;
      sink_.Stray(StrayWord{word_, static_cast<std::uint8_t>(channel), SampleWord::Counts(word), LossScan()});
    }
    return;
  }
  // With W = 4, channels 0, 1, 3, 2 put 2 into a new scan and leave cell 2 of the first missing.
  // `started_` is needed because a first word of any channel is above the initial -1.
  if (static_cast<int>(channel) <= previous_ || !started_) NextScan();
  previous_ = static_cast<int>(channel);
  if (countsRow_ != nullptr) {
    countsRow_[channel] = SampleWord::Counts(word);
    missingRow_[channel] = 0;
    ++filled_;
  }
}

void ScanGridder::NextScan() {
  BeginScan();
  if (countsRow_ == nullptr) return;
  std::fill_n(countsRow_, channels_, std::int16_t{0});
  std::fill_n(missingRow_, channels_, std::uint8_t{1});
}

void ScanGridder::BeginScan() {
  if (started_) {
    ++scan_;
  } else {
    started_ = true;
  }
  countsRow_ = nullptr;
  missingRow_ = nullptr;
  if (!InRange(scan_)) return;
  // Must come before the row is worked out, as Flush changes both `blockAt_` and `blockFirst_`.
  if (scan_ - blockFirst_ == blockScans_) Flush(scan_);
  const std::size_t at = blockAt_ + static_cast<std::size_t>(scan_ - blockFirst_) * channels_;
  countsRow_ = counts_.data() + at;
  missingRow_ = missing_.data() + at;
}

// When called for a full block, `scan_` is already one past it, so the row count is capped at
// `blockScans_`. In Finish the current scan is the last row, or the range's last scan is if the
// recording ran on.
void ScanGridder::Flush(std::uint64_t nextFirst) {
  const std::uint64_t last = started_ ? std::min(scan_, end_ - 1) : 0;
  if (started_ && last >= blockFirst_) {
    const auto rows = static_cast<std::size_t>(std::min<std::uint64_t>(last - blockFirst_ + 1, blockScans_));
    const std::size_t cells = rows * channels_;
    sink_.Scans(blockFirst_, rows, std::span(counts_).subspan(blockAt_, cells),
                std::span(missing_).subspan(blockAt_, cells));
    blockAt_ = blockAt_ == 0 ? blockScans_ * channels_ : 0;
  }
  blockFirst_ = nextFirst;
}

// Without a valid word in or past the range no block is sent, but End still is.
GridTotals ScanGridder::Finish() {
  if (started_ && scan_ >= first_) {
    const std::uint64_t last = std::min(scan_, end_ - 1);
    totals_.Scans = last - first_ + 1;
    // A repeated channel begins a new scan, so no cell is counted twice: 3 scans of 4 with 10
    // filled miss 2.
    totals_.MissingCells = totals_.Scans * channels_ - filled_;
    // Only the recording's last scan ends where the run stopped.
    if (last == scan_) totals_.MissingAtTheEnd = channels_ - 1 - static_cast<unsigned>(previous_);
    Flush(blockFirst_);
  }
  countsRow_ = nullptr;
  missingRow_ = nullptr;
  sink_.End(totals_);
  return totals_;
}

}  // namespace recording
