#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recording/ScanGrid.h"

namespace recording {

// Places a Raw recording's words on the grid (ScanGrid.h) as they are read,
// and hands `sink` the scans of a range of it in blocks of whole scans,
// each loss as it comes and the totals at the end. The blocks are two
// buffers of `blockScans` scans, used in turn (GridSink::Scans): nothing
// is allocated per scan or word.
// One owner; the sink outlives this.
//
// Nearly every scan of a sound recording is whole and in order: channel 0
// to W-1, each valid. Such runs of scans are placed row by row, checked a
// scan at a time (the first word of a scan is channel 0, so it always
// begins one); any other word goes through the rule word by word.
class ScanGridder {
 public:
  // The cells of a block unless told: about 512 KiB of counts, which an
  // export writes at once.
  static constexpr std::size_t kBlockCells = std::size_t{1} << 18;

  // `channels`: W, 1 to 8. The range: `count` scans from `first` (all
  // scans from there without a count). `blockScans` 0: kBlockCells / W.
  // `wholeScans` false places every word by the rule alone, for a test to
  // hold the whole-scan path to.
  ScanGridder(unsigned channels, GridSink& sink, std::uint64_t first = 0,
              std::optional<std::uint64_t> count = std::nullopt, std::size_t blockScans = 0,
              bool wholeScans = true);

  // The next Raw words, little-endian, 4 bytes each (whole words only).
  void AddRaw(std::span<const std::uint8_t> bytes);
  // Hands over the range's last block and its totals (GridSink::End), and
  // returns them.
  GridTotals Finish();

 private:
  using WholeScansRun = std::size_t (ScanGridder::*)(const std::uint8_t* at, std::size_t scans);

  bool InRange(std::uint64_t scan) const { return scan >= first_ && scan < end_; }
  // One word by the rule.
  void AddWord(std::uint32_t word);
  // Places the whole in-order scans that begin at `at`, at most `scans`,
  // and returns how many; 0 when the first is not one.
  template <unsigned W>
  std::size_t WholeScans(const std::uint8_t* at, std::size_t scans);
  static WholeScansRun WholeScansFor(unsigned channels);
  // The scan after the current one begins, its row (if in the range) all
  // missing; BeginScan leaves the row as it was, for a whole scan to fill.
  void NextScan();
  void BeginScan();
  // The filled rows of the block to the sink; the block then starts at
  // `nextFirst`, in the other buffer (each row is cleared as its scan
  // begins).
  void Flush(std::uint64_t nextFirst);
  // The scan a loss found now lies in.
  std::uint64_t LossScan() const { return started_ ? scan_ : 0; }

  unsigned channels_;
  GridSink& sink_;
  std::uint64_t first_;
  std::uint64_t end_;  // past the range's last scan
  std::size_t blockScans_;
  WholeScansRun wholeScans_;  // null: word by word only
  std::vector<std::int16_t> counts_;   // the two blocks' buffers, one after the other
  std::vector<std::uint8_t> missing_;
  std::size_t blockAt_ = 0;           // the cell where the block being filled begins
  std::uint64_t blockFirst_;  // the scan of the block's first row
  std::uint64_t word_ = 0;    // the next word's number
  bool started_ = false;      // scan 0 has begun
  std::uint64_t scan_ = 0;    // the current scan, once started
  int previous_ = -1;         // the channel of the last word placed
  // The cell of the current scan's channel 0 in the block, while the scan
  // is in the range; null outside it.
  std::int16_t* countsRow_ = nullptr;
  std::uint8_t* missingRow_ = nullptr;
  std::uint64_t filled_ = 0;  // cells of the range filled
  GridTotals totals_;
};

}  // namespace recording
