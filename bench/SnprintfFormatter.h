#pragma once

// The plain way to write the log formats: decode each word field by field and
// print one line with one std::snprintf. Deliberately shares nothing with
// logging::FormatBuffer but the format codes, so that it can serve as the
// benchmarks' baseline and as an independent second opinion in the tests.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bench {

class SnprintfFormatter {
 public:
  // `logFormat` is one of the logging::lf* codes. `firstLineNum` is the
  // number of the first All Channels row or Clear All line.
  explicit SnprintfFormatter(std::uint8_t logFormat, std::int32_t firstLineNum = 0);

  // The bytes `buffer` adds to the log file, with the same contract as
  // logging::FormatBuffer: lfRaw returns `buffer` itself, text formats a view
  // valid until the next call, other codes nothing.
  std::span<const std::uint8_t> Format(std::span<const std::uint8_t> buffer);

 private:
  void FormatWord(std::uint32_t word);
  void FlushRow();
  // Moves the channel history on by one word; -2 stands for an invalid word.
  void StepHistory(int channel);
  void Append(const char* line, int length);

  std::uint8_t logFormat_;
  // Kept unsigned so that running past 2147483647 simply wraps.
  std::uint32_t lineNum_;
  int prevCh_ = -2;
  int refCh_ = -2;
  std::array<std::optional<int>, 8> row_{};
  std::vector<std::uint8_t> out_;
};

}  // namespace bench
