/*
 * Turns nanosecond times into exact decimal seconds and appends annotation lists to a fixed span
 * of bytes. TalSize and TalWriter both format times with SecondsText, so a size computed
 * beforehand matches the bytes written. Everything TalWriter appends goes through Put, which
 * checks the room and moves used_ on; the bytes past used_ are left alone, so the caller must
 * supply them zeroed. ShortText cuts what does not fit, where TalWriter throws.
 */
#include "export/EdfTal.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace logconvert {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;

// "12.25" for 12.25 s: the whole seconds, then the fraction without its
// trailing zeros.
std::size_t SecondsText(std::uint64_t nanoseconds, char (&text)[32]) {
  char* end = std::to_chars(text, text + sizeof text, nanoseconds / kNanosecondsPerSecond).ptr;
  std::uint64_t fraction = nanoseconds % kNanosecondsPerSecond;
  if (fraction != 0) {
    // For 12.25 s the fraction 250000000 loses seven zeros: 25 is left, with 2 digits.
    int digits = 9;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    *end++ = '.';
    char* last = end + digits;
    // Filled from the right for `digits` places, so leading zeros survive: 0.05 s leaves 5 with 2
    // digits, written "05".
    for (char* c = last; c != end;) {
      *--c = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    end = last;
  }
  return static_cast<std::size_t>(end - text);
}

std::size_t SecondsSize(std::uint64_t nanoseconds) {
  char text[32];
  return SecondsText(nanoseconds, text);
}

}  // namespace

std::size_t TalSize(std::uint64_t onsetNanoseconds, std::uint64_t durationNanoseconds, std::string_view text) {
  // With onset 12.25 s, no duration and 4 bytes of text: 1 + 5 + 1 + 4 + 2 = 13.
  std::size_t size = 1 + SecondsSize(onsetNanoseconds) + 1 + text.size() + 2;
  if (durationNanoseconds != 0) size += 1 + SecondsSize(durationNanoseconds);
  return size;
}

void TalWriter::TimeKeeping(std::uint64_t onsetNanoseconds) {
  Put("+");
  PutSeconds(onsetNanoseconds);
  // The length is given because the text ends in a zero byte, which a plain literal's conversion
  // would drop.
  Put(std::string_view("\x14\x14\0", 3));
}

void TalWriter::Annotation(std::uint64_t onsetNanoseconds, std::uint64_t durationNanoseconds,
                           std::string_view text) {
  // Checked as a whole before the first byte, so a refused annotation leaves no partial list
  // behind.
  if (TalSize(onsetNanoseconds, durationNanoseconds, text) > Left()) {
    throw std::logic_error("an EDF+ annotation past its data record's room");
  }
  Put("+");
  PutSeconds(onsetNanoseconds);
  if (durationNanoseconds != 0) {
    Put("\x15");
    PutSeconds(durationNanoseconds);
  }
  Put("\x14");
  const std::size_t start = used_;
  Put(text);
  // One byte for one, so the size still agrees with TalSize.
  for (std::size_t i = start; i < used_; ++i) {
    if (signal_[i] == 0 || signal_[i] == 0x14 || signal_[i] == 0x15) signal_[i] = ' ';
  }
  Put(std::string_view("\x14\0", 2));
}

void TalWriter::Put(std::string_view bytes) {
  if (bytes.size() > Left()) throw std::logic_error("an EDF+ annotation past its data record's room");
  std::copy(bytes.begin(), bytes.end(), signal_.begin() + static_cast<std::ptrdiff_t>(used_));
  used_ += bytes.size();
}

void TalWriter::PutSeconds(std::uint64_t nanoseconds) {
  char text[32];
  Put({text, SecondsText(nanoseconds, text)});
}

ShortText& ShortText::operator<<(std::string_view text) {
  const std::size_t taken = std::min(text.size(), sizeof text_ - size_);
  std::copy_n(text.begin(), taken, text_ + size_);
  size_ += taken;
  return *this;
}

ShortText& ShortText::operator<<(std::uint64_t number) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

ShortText& ShortText::Hex(std::uint32_t number) {
  char digits[10] = {'0', 'x'};
  // The lowest four bits go to digits[9], the highest to digits[2], after "0x".
  for (int i = 0; i < 8; ++i) digits[9 - i] = "0123456789ABCDEF"[(number >> (4 * i)) & 0xF];
  return *this << std::string_view(digits, sizeof digits);
}

}  // namespace logconvert
