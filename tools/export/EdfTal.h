#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace logconvert {

// EDF+ time-stamped annotation lists (TALs), written straight into a data
// record's annotation signal: "+<onset>[\x15<duration>]\x14<text>\x14\0",
// the time-keeping one "+<onset>\x14\x14\0". Times are whole nanoseconds
// after the file's start, written as exact decimals; no allocation.

// The bytes a TAL takes; `durationNanoseconds` 0 writes none.
std::size_t TalSize(std::uint64_t onsetNanoseconds, std::uint64_t durationNanoseconds, std::string_view text);

// Writes TALs one after another into `signal`, which holds zeros past them
// (the rest of the signal, as EDF+ fills it).
class TalWriter {
 public:
  explicit TalWriter(std::span<std::uint8_t> signal) : signal_(signal) {}
  std::size_t Used() const { return used_; }
  std::size_t Left() const { return signal_.size() - used_; }
  // The record's own time: the first TAL of every data record.
  void TimeKeeping(std::uint64_t onsetNanoseconds);
  // REQUIRES: TalSize(...) <= Left(). Bytes of `text` the annotation signal
  // reserves (0, 0x14, 0x15) are written as spaces.
  void Annotation(std::uint64_t onsetNanoseconds, std::uint64_t durationNanoseconds, std::string_view text);

 private:
  void Put(std::string_view bytes);
  void PutSeconds(std::uint64_t nanoseconds);

  std::span<std::uint8_t> signal_;
  std::size_t used_ = 0;
};

// A short text built in place ("invalid words: 37 from word 1200"), for
// the annotations of losses; what does not fit its room is cut.
class ShortText {
 public:
  ShortText& operator<<(std::string_view text);
  ShortText& operator<<(std::uint64_t number);
  // "0x" and 8 hexadecimal digits.
  ShortText& Hex(std::uint32_t number);
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[160] = {};
  std::size_t size_ = 0;
};

}  // namespace logconvert
