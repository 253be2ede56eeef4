#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/LogFileName.h"

namespace recording {

// The grid every export writes: a Raw recording's words placed in scans of
// W cells, one per channel.
//
// - W is the run record's scan length, else the check's (the tally's).
// - A valid word is placed by its channel. A word whose channel is not
//   above the channel of the valid word before it begins a new scan; the
//   first valid word begins scan 0.
// - A cell no word fills, in scans 0 to S-1, is missing: channels skipped at
//   a break, those before the first word, and those after the last.
// - An invalid word takes no cell; it is listed with its word number and
//   its 31-bit payload.
// - A valid word whose channel is W or above is a stray word: listed, it
//   takes no cell and leaves the scan as it was (the word after it is
//   judged against the valid word before it).
// - A loss's time is its scan's: the scan number / the per-channel rate. An
//   invalid or stray word is in the scan of the valid word before it (scan
//   0 before the first).
//
// `logconvert --check` counts scans by the same rule, so its "Scans" is the
// exports' scan count.

struct InvalidWord {
  std::uint64_t Word = 0;     // its number among all the words
  std::uint32_t Payload = 0;  // its low 31 bits
  std::uint64_t Scan = 0;
};

struct StrayWord {
  std::uint64_t Word = 0;
  std::uint8_t Channel = 0;
  std::int16_t Counts = 0;
  std::uint64_t Scan = 0;
};

// A warning or a halt of the run record, at its scan (from its time).
struct GridEvent {
  std::uint64_t Scan = 0;
  std::string Text;
};

// What an export knows before its first scan.
struct GridSettings {
  unsigned Channels = 0;  // W, 1 to 8
  double WordRate = 0;    // words per second over all channels
  double SampleRate() const { return WordRate / Channels; }
  std::string Range;             // the window's text, "±5V" (UTF-8)
  double FullScaleVolts = 0;     // the volts of full scale (32768 counts)
  std::uint32_t RangeIndex = 0;  // its position, 0 to 6
  bool Differential = false;
  // The start in local time (to the microsecond from a record, to the
  // second from a name) and its offset from UTC when the record gives it.
  std::optional<format::LocalTime> LocalStart;
  std::optional<std::int32_t> UtcOffsetSeconds;
  std::string SourceFile;     // the input's name, without a folder
  std::string LoggerVersion;  // the record's, else empty
  std::vector<GridEvent> Events;
};

// The grid's totals, at its end.
struct GridTotals {
  std::uint64_t Scans = 0;
  std::uint64_t MissingCells = 0;
  std::uint64_t InvalidWords = 0;
  std::uint64_t StrayWords = 0;
  // The last scan's cells after its last word: missing by the rule, but
  // not a loss (a run can end anywhere in a scan).
  unsigned MissingAtTheEnd = 0;
};

// Receives a range of the grid in order: blocks of whole scans, and the
// losses as they come (each before the block that holds its scan ends).
class GridSink {
 public:
  virtual ~GridSink() = default;
  // `scans` scans from `first`: cell c of scan i at [i * W + c]; missing
  // cells hold 0 in `counts` and 1 in `missing`. Both stay as they are
  // until the next Scans has returned, and the last block through End, so
  // that a sink can hold a block back (until it knows whether its last scan
  // is whole) without copying it.
  virtual void Scans(std::uint64_t first, std::size_t scans, std::span<const std::int16_t> counts,
                     std::span<const std::uint8_t> missing) = 0;
  virtual void Invalid(const InvalidWord& word) = 0;
  virtual void Stray(const StrayWord& word) = 0;
  // After the last scan of the range.
  virtual void End(const GridTotals& totals) = 0;
};

}  // namespace recording
