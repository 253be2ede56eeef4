#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/EdfRecordDuration.h"
#include "export/EdfTal.h"

namespace logconvert {

// Where the grid's scans fall in the EDF+ file's time: scan `FirstScan` (the
// range's first) starts `StartNanoseconds` after the header's start second.
struct EdfTimeline {
  std::uint64_t StartNanoseconds = 0;
  std::uint64_t FirstScan = 0;
  const EdfRecordDuration* Duration = nullptr;

  std::uint64_t Onset(std::uint64_t scan) const {
    return StartNanoseconds + Duration->ScanNanoseconds(scan > FirstScan ? scan - FirstScan : 0);
  }
  // From scan `first` to the end of scan `last`; 0 (no duration) within one.
  std::uint64_t Span(std::uint64_t first, std::uint64_t last) const {
    return last > first ? Onset(last + 1) - Onset(first) : 0;
  }
};

// The losses of the grid in one data record's time, annotated within a
// fixed room: missing cells, invalid and stray words, each kind as runs
// ("invalid words: 37 from word 1200"), folded into one summary of the kind
// ("missing cells: 7000 between scan 0, channel 1 and scan 999, channel 7",
// with the span as its duration) where the runs do not fit. A run is at its
// first scan's time. Runs are kept, not words, and their vectors are
// reused, so a steady stream of losses allocates nothing.
class EdfLosses {
 public:
  // The most one kind's summary takes, so three of them always fit in
  // kRoom.
  static constexpr std::size_t kMostPerKind = 192;
  static constexpr std::size_t kRoom = 3 * kMostPerKind;

  explicit EdfLosses(unsigned channels) : channels_(channels) {}

  void Invalid(std::uint64_t word, std::uint32_t payload, std::uint64_t scan);
  void Stray(std::uint64_t word, std::uint8_t channel, std::int16_t counts, std::uint64_t scan);
  // In the order of the cells, within the data record being filled.
  void Missing(std::uint64_t scan, unsigned channel);

  // Annotates the losses of the scans before `endScan` (the record's end;
  // later ones came early and wait for their record) in at most `room`
  // bytes (kRoom or more): the record's missing cells and the words that
  // came for it, or any that came late.
  void WriteUpTo(std::uint64_t endScan, const EdfTimeline& timeline, std::size_t room, TalWriter& out);

  // The words it has room for, waiting for their record or written: about
  // a block's, whatever the recording's length.
  std::size_t WordsHeld() const { return words_.capacity(); }

 private:
  enum Kind : std::size_t { kMissing, kInvalid, kStray, kKinds };
  struct Run {
    Kind What = kMissing;
    std::uint64_t Count = 0;
    // Word numbers; for missing cells, cell numbers (scan * W + channel).
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
    std::uint64_t FirstScan = 0;
    std::uint64_t LastScan = 0;
    // A lone word's: its payload, or its channel and counts.
    std::uint32_t Payload = 0;
    std::uint8_t Channel = 0;
    std::int16_t Counts = 0;
  };

  void AddWord(const Run& run);
  ShortText Text(const Run& run) const;
  std::size_t Size(const Run& run, const EdfTimeline& timeline) const;
  void Write(const Run& run, const EdfTimeline& timeline, TalWriter& out) const;

  unsigned channels_;
  // Invalid and stray words in the order they came, from wordsHead_ on.
  std::vector<Run> words_;
  std::size_t wordsHead_ = 0;
  // The missing cells of the record being filled.
  std::vector<Run> cells_;
  // This record's runs by kind, while it is written.
  std::array<std::vector<Run>, kKinds> byKind_;
};

}  // namespace logconvert
