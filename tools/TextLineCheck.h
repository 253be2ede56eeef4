#pragma once

#include <cstdint>
#include <string_view>

#include "CheckResult.h"
#include "recording/RecordingForm.h"
#include "recording/RecordingTally.h"
#include "recording/TextLineParsers.h"

namespace logconvert {

// Checks a text recording line by line with the viewer's strict parsers.
// A damaged line is noted and passed over, and the line numbering picks up
// again from the number the line carries, so one bad line is one finding
// rather than the end of the check.
//
// An All Channels row keeps its values in channel order, not in the order
// they came: a row cut by a buffer's end goes on with the next scan's first
// channels (4 5 6 7 0 1 2 3 is written as 0 to 7). So a row's values are
// taken in scan order from the channel after the one before the row, which
// is the order they came in whenever the scan ran as it should.
class TextLineCheck {
 public:
  TextLineCheck(recording::RecordingForm form, recording::RecordingTally& tally,
                recording::FirstPlaces<LineDamage>& badLines);

  // One whole line, its LF removed (its CR not).
  void Line(std::string_view line);
  // A line that cannot be read whole: too long for any log line, or the
  // last one of the file, without its line end.
  void Damaged(const char* reason);

 private:
  // Parses a data line, keeps the numbering and, with `take`, tallies its
  // words; nullptr or what is wrong with it.
  const char* DataLine(std::string_view line, bool take);
  const char* HeaderLine(std::string_view line) const;
  void TakeRow(const recording::LineSamples& row);

  recording::RecordingForm form_;
  recording::RecordingTally& tally_;
  recording::FirstPlaces<LineDamage>& badLines_;
  std::uint64_t line_ = 0;  // the file's line number of the last line taken
  // The number the next Clear All line or All Channels row must carry.
  std::uint32_t nextNumber_ = 0;
};

}  // namespace logconvert
