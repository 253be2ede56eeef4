#pragma once

#include <cstdint>
#include <string_view>

#include "format/TextLineParsers.h"

namespace recording {

// What one line of a text recording held, as the reader took it.
struct LineRead {
  std::uint64_t Number = 0;  // the file's line number; the header is line 1
  bool Header = false;
  // What is wrong with the line, or nullptr. A damaged line's words are
  // not taken.
  const char* Damage = nullptr;
  // Re-saved by another program: the line ends in LF alone in a file of LF
  // lines, or a line lacks its quotes. Read all the same.
  bool LfEnd = false;
  bool QuotesMissing = false;
  // A data line's words, when it is not damaged.
  format::LineSamples Samples;

  bool Taken() const { return !Header && Damage == nullptr; }
};

// Reads a text recording line by line with the strict parsers, as every
// reader of recordings does: the conversion's check, and the viewer.
// - The header line must be its form's, as written or as re-saved.
// - The line numbers (Clear All's counter, All Channels' rows) pick up
//   again from the number a line carries, so one damaged or missing line
//   damages one line, not every line after it. Both wrap after 32 bits, as
//   the logger's counter does.
// - The fields derived from the words before (Ch OK, ????) are checked
//   against them, and not at all after a damaged line until two lines
//   have read well.
// - The header's line end is taken as the file's: in a file of CR LF
//   lines, one without its CR is damaged; in a file of LF lines (another
//   program re-saved it), every line is read.
class TextLineReader {
 public:
  // Where the reader stands between two lines: enough to read on from
  // there alone, as the viewer does to decode one block of a large file.
  struct Place {
    std::uint64_t Line = 0;  // the file's line number of the last line read
    std::uint32_t NextNumber = 0;  // the number the next numbered line carries
    format::RecentChannels Recent;
    bool LfFile = false;
  };

  // Reads a file of `form` from its header on, or from `from` on.
  explicit TextLineReader(std::uint8_t form) : form_(form) {}
  TextLineReader(std::uint8_t form, const Place& from) : form_(form), here_(from) {}

  // One whole line, its LF removed and its CR, if any, kept. The result
  // stays valid until the next call.
  const LineRead& Line(std::string_view line);
  // A line that cannot be read whole: too long for any log line, or the
  // file's last, without its line end.
  const LineRead& Damaged(const char* reason);

  const Place& Here() const { return here_; }

 private:
  const char* HeaderLine(std::string_view lineWithCr);
  const char* DataLine(std::string_view line, bool whole);

  std::uint8_t form_;
  Place here_;
  LineRead read_;
};

}  // namespace recording
