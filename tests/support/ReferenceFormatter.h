#pragma once

// The plain way to write the log formats: decode each word field by field and
// print one line with one std::snprintf. Deliberately shares nothing with
// logging::FormatBuffer but the format codes, so that it serves as the
// reference the tests and the fuzzer hold the fast formatter to, and as the
// benchmarks' baseline.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace testing_support {

class ReferenceFormatter {
 public:
  // `logFormat` is one of the logging::lf* codes. `firstLineNum` is the
  // number of the first All Channels row or Clear All line.
  explicit ReferenceFormatter(std::uint8_t logFormat, std::int32_t firstLineNum = 0);

  // The bytes `buffer` adds to the log file, with the same contract as
  // logging::FormatBuffer: lfRaw returns `buffer` itself, text formats a view
  // valid until the next call, other codes nothing.
  std::span<const std::uint8_t> Format(std::span<const std::uint8_t> buffer);

  // What runs on from one buffer to the next.
  std::int32_t LineNum() const noexcept { return static_cast<std::int32_t>(lineNum_); }
  // Channel of the previous word and of the one before it; -2 for an
  // invalid word or none.
  int PrevCh() const noexcept { return prevCh_; }
  int RefCh() const noexcept { return refCh_; }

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

}  // namespace testing_support
