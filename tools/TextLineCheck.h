#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "CheckResult.h"
#include "recording/AllChannelsOrder.h"
#include "format/FormFromNameAndHeader.h"
#include "recording/RecordingTally.h"
#include "format/TextLineParsers.h"

namespace logconvert {

// Checks a text recording line by line with the viewer's strict parsers.
// A damaged line is noted and passed over, and the line numbering picks up
// again from the number the line carries, so one bad line is one finding
// rather than the end of the check. All Channels rows go to the tally in
// the order their words most likely came in (recording::AllChannelsOrder).
//
// What another program changes in re-saving a log (LF alone for CR LF, the
// quotes gone) is noted once for the file, and the lines are read all the
// same, so the figures still come out. The header's line end is taken as
// the file's: in a file of CR LF lines, one without its CR is damaged.
class TextLineCheck {
 public:
  // Notes what it finds in `result`: bad lines, re-saved lines.
  TextLineCheck(std::uint8_t form, recording::RecordingTally& tally, CheckResult& result);

  // One whole line, its LF removed (its CR not).
  void Line(std::string_view line);
  // A line that cannot be read whole: too long for any log line, or the
  // last one of the file, without its line end.
  void Damaged(const char* reason);
  // After the last line, before the tally's facts are taken.
  void Finish() { order_.Finish(); }

  // All Channels: where the recording was taken to start, when not at
  // channel 0.
  const std::optional<recording::AllChannelsOrder::MidScanStart>& StartTaken() const {
    return order_.StartTaken();
  }

 private:
  // Parses a data line, keeps the numbering and, with `take`, tallies its
  // words; nullptr or what is wrong with it.
  const char* DataLine(std::string_view line, bool take);
  const char* HeaderLine(std::string_view lineWithCr);

  std::uint8_t form_;
  recording::RecordingTally& tally_;
  CheckResult& result_;
  recording::AllChannelsOrder order_;
  // The channels before the next line's word, which Ch OK and ???? follow.
  format::RecentChannels recent_;
  std::uint64_t line_ = 0;  // the file's line number of the last line taken
  // The number the next Clear All line or All Channels row must carry.
  std::uint32_t nextNumber_ = 0;
  bool lfFile_ = false;  // the header ends in LF alone
};

}  // namespace logconvert
