#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "format/Sample.h"

namespace format {

// The samples that one text line holds: one word for Single Sample and
// Clear All, up to eight (a scan row) or one invalid word for All Channels.
struct LineSamples {
  std::array<Sample, kChannels> Items{};
  unsigned Count = 0;
};

// The channels of the two words before a line's word. The logger's channel
// check passes a word whose channel is the one after that of the word two
// places back, and writes the outcome into Single Sample's Ch OK field and
// Clear All's ???? column; these fields are checked against it. At a file's
// start neither word exists. A line that did not parse may have stood for
// any number of words (a line lost, or one put in), so after it both are
// unknown until two lines have parsed.
class RecentChannels {
 public:
  // Nothing known: the checks that need the words before are left out.
  static RecentChannels Unknown() { return RecentChannels(kUnknown, kUnknown); }

  // A file's start: no word before.
  RecentChannels() = default;

  // The word of a line that parsed, and of a line that did not.
  void Take(const Sample& word) {
    twoBack_ = previous_;
    previous_ = word.Invalid ? kNone : word.Channel;
  }
  void Lose() {
    twoBack_ = kUnknown;
    previous_ = kUnknown;
  }

  bool Known() const { return twoBack_ != kUnknown; }
  // The channel the check expects of this line's word; empty when the word
  // two back is none or invalid (the check then fails every word). Only
  // meaningful when Known().
  std::optional<unsigned> Expected() const {
    if (twoBack_ < 0) return std::nullopt;
    return (static_cast<unsigned>(twoBack_) + 1) & 7u;
  }

 private:
  static constexpr int kNone = -2;
  static constexpr int kUnknown = -3;
  RecentChannels(int previous, int twoBack) : previous_(previous), twoBack_(twoBack) {}

  int previous_ = kNone;
  int twoBack_ = kNone;
};

// A Single Sample line whose fields are all there and agree, but without
// the quotes around the raw word and the top byte: another program re-saved
// the file. The parser returns this reason with `out` filled, so a reader
// may take the line's word and say so once for the file.
inline constexpr char kQuotesMissing[] =
    "the quotes around the raw word and the top byte are missing: another program re-saved the file";

// Each parser takes one line without its CR LF and checks it strictly
// against the form the logger writes (field counts, digits, the fields that
// repeat the raw word agree with it, the fields the channel check wrote
// agree with `before`, line numbers run on), since a file is never trusted.
// Returns nullptr and fills `out`, or says what is wrong. With `before`
// Unknown() the fields that need the words before are checked only as far
// as the line alone tells.
const char* ParseSingleSampleLine(std::string_view line, const RecentChannels& before, LineSamples& out);
// `lineNumber`: the number this line must carry (the Clear All counter).
const char* ParseClearAllLine(std::string_view line, std::uint32_t lineNumber, const RecentChannels& before,
                              LineSamples& out);
// `rowNumber`: the number this row or INVALID line must carry. A row holds
// no field that the words before decide.
const char* ParseAllChannelsLine(std::string_view line, std::int32_t rowNumber, LineSamples& out);

// The number that a Clear All line or an All Channels line begins with,
// read as the parsers read it; empty when it begins with none. Lets a
// reader that goes on past a damaged or missing line pick up the numbering
// again instead of failing every line after it.
std::optional<std::uint32_t> ClearAllLineNumber(std::string_view line);
std::optional<std::int32_t> AllChannelsRowNumber(std::string_view line);

}  // namespace format
