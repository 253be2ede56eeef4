#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace recording {

// A recording's bytes as the text they hold.
inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Splits a text recording, given in pieces of any size, into its lines, for
// every reader of recordings: logconvert's check, read from a stream, and the
// viewer's index, read at offsets. A line that spans pieces is gathered in a
// buffer of its own; the others are handed on where they stand. A line of `longest` bytes or more is no log
// line: it is reported once and passed over up to its line end, so a file
// without line ends costs no more memory than that.
class TextLineSplitter {
 public:
  explicit TextLineSplitter(std::size_t longest) : longest_(longest) {}

  // Calls line(std::string_view) for each line completed, its LF removed,
  // and tooLong() once for each line too long to keep. Either returns false
  // to stop there: then so does Feed, and the rest of `bytes` is not taken.
  template <typename Line, typename TooLong>
  bool Feed(std::span<const std::uint8_t> bytes, Line&& line, TooLong&& tooLong) {
    std::string_view text = AsText(bytes);
    const char* const piece = text.data();
    const std::uint64_t pieceStart = fed_;
    fed_ += bytes.size();
    for (;;) {
      const std::size_t newline = text.find('\n');
      const std::string_view part = text.substr(0, newline);
      if (!skipping_) {
        if (partial_.size() + part.size() >= longest_) {
          partial_.clear();
          skipping_ = true;
          if (!tooLong()) return false;
        } else if (newline == std::string_view::npos) {
          partial_.append(part);
        } else if (partial_.empty()) {
          if (!line(part)) return false;
        } else {
          partial_.append(part);
          const bool more = line(std::string_view(partial_));
          partial_.clear();  // keeps its capacity: no allocation a line
          if (!more) return false;
        }
      }
      if (newline == std::string_view::npos) return true;
      skipping_ = false;
      text.remove_prefix(newline + 1);
      lineStart_ = pieceStart + static_cast<std::uint64_t>(text.data() - piece);
    }
  }

  // Where the line being handed on (in line() or tooLong()) begins, or the
  // line that stopped Feed, or the rest: its offset from the first byte fed.
  std::uint64_t LineStart() const { return lineStart_; }

  // What follows the last line end: a last line without its own, unless it
  // was too long to keep.
  std::string_view Rest() const { return partial_; }

 private:
  std::size_t longest_;
  std::string partial_;
  bool skipping_ = false;  // inside a line too long to keep
  std::uint64_t fed_ = 0;
  std::uint64_t lineStart_ = 0;
};

}  // namespace recording
