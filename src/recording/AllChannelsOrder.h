#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "recording/RecordingTally.h"
#include "format/TextLineParsers.h"

namespace recording {

// Feeds an All Channels log's rows to a tally in the order their words most
// likely came in, and says where that order cannot be told.
//
// The logger fills a row until a channel repeats, an invalid word comes or
// its buffer ends, and writes the values in channel order, not in the order
// they came: a row cut by a buffer's end goes on with the next scan's first
// channels (4 5 6 7 0 1 2 3 is written as 0 to 7). So a row's values are
// taken in scan order from the channel after the one before the row, which
// is the order they came in whenever the scan ran as it should.
//
// A whole row (every channel of the scan) tells nothing of where its scan
// started. In a run of whole rows the order can change, by a lost or a
// repeated word, without a trace; it shows only at the next row that is not
// whole. A break found in that row may have happened anywhere from the
// run's first word on, and is noted with that place as its earliest.
//
// A row that is not whole and not in step with the one before can be read
// two ways: in step until a gap (a word lost within the row), or as the
// stretch of the scan it is, out of step from its first word (a row cut by
// an invalid word or its buffer's end after the scan moved). The next row
// that is not whole tells which: the one whose scan it goes on with. So such
// a row is held, with the whole rows after it, until that row comes (at
// most kHeldRows of them; then in step). The file's last row was cut by its
// end, so it is read as its stretch.
//
// Before the file's first row there is no word to go on. A first run of
// whole rows is read from channel 0 until a row that is not whole says
// where their scans started: the recording started mid-scan there, and the
// tally is realigned rather than broken. The form cannot tell that start
// from a break within the run, so the start taken is kept for the report.
class AllChannelsOrder {
 public:
  // Where the recording was taken to start, when not at channel 0.
  struct MidScanStart {
    unsigned Channel = 0;  // of the recording's first valid word
    WordPlace ToldBy;      // the first word of the row that told it
  };

  static constexpr std::size_t kHeldRows = 1024;

  explicit AllChannelsOrder(RecordingTally& tally);

  // A row as parsed (its values in channel order) from line `line`.
  void Row(const format::LineSamples& row, std::uint64_t line);
  // An INVALID line.
  void Invalid(std::uint64_t line);
  // After the last line: what is held goes to the tally.
  void Finish();

  const std::optional<MidScanStart>& StartTaken() const { return start_; }

 private:
  struct Line {
    format::LineSamples Row;  // empty for an INVALID line
    std::uint64_t Number = 0;
  };

  void Next(const Line& line);
  void Take(const Line& line);
  // Feeds the held row, read as `resolver` (the next row that is not whole)
  // tells, else as its stretch when `asStretch`, else in step; then the
  // lines held after it.
  void Settle(const format::LineSamples* resolver, bool asStretch);
  // Adds the row's values from its `first`th on, round to the one before.
  void Feed(const format::LineSamples& row, unsigned first, std::uint64_t line, const WordPlace& earliest);
  // The scan's last channel as far as known.
  unsigned ScanLast() const;
  bool Whole(const format::LineSamples& row) const;

  RecordingTally& tally_;
  // Only whole rows so far, or none: where their scans start is open.
  bool open_ = true;
  // The first word of the run of whole rows since the last row that was
  // not whole; empty when the last row was not whole.
  std::optional<WordPlace> runStart_;
  int highest_ = -1;  // the highest channel seen
  std::optional<MidScanStart> start_;
  // The row whose reading waits for the next row that is not whole, where
  // a break found in it may have happened first, and the lines after it.
  std::optional<Line> held_;
  WordPlace heldEarliest_;
  std::vector<Line> after_;
};

}  // namespace recording
