#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "CheckResult.h"
#include "recording/AllChannelsOrder.h"
#include "recording/RecordingTally.h"
#include "recording/TextLineReader.h"

namespace logconvert {

// Checks a text recording line by line through the readers' line reader
// (recording::TextLineReader): a damaged line is noted and passed over, one
// bad line being one finding rather than the end of the check, and what
// another program changed in re-saving the log is noted once for the file
// while its figures still come out. All Channels rows go to the tally in
// the order their words most likely came in (recording::AllChannelsOrder).
class TextLineCheck {
 public:
  // Notes what it finds in `result`: bad lines, re-saved lines.
  TextLineCheck(std::uint8_t form, recording::RecordingTally& tally, CheckResult& result)
      : reader_(form), form_(form), tally_(tally), result_(result), order_(tally) {}

  // One whole line, its LF removed (its CR not).
  void Line(std::string_view line) { Note(reader_.Line(line)); }
  // A line that cannot be read whole: too long for any log line, or the
  // last one of the file, without its line end.
  void Damaged(const char* reason) { Note(reader_.Damaged(reason)); }
  // After the last line, before the tally's facts are taken.
  void Finish() { order_.Finish(); }

  // All Channels: where the recording was taken to start, when not at
  // channel 0.
  const std::optional<recording::AllChannelsOrder::MidScanStart>& StartTaken() const {
    return order_.StartTaken();
  }

 private:
  void Note(const recording::LineRead& read);

  recording::TextLineReader reader_;
  std::uint8_t form_;
  recording::RecordingTally& tally_;
  CheckResult& result_;
  recording::AllChannelsOrder order_;
};

}  // namespace logconvert
