#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace logconvert {

// An EDF+ data record's length: a duration written in the header's 8
// characters that holds a whole number of samples of each channel, and the
// times of scans counted in it, exactly (integers, so the file's bytes are
// the same on every system).
class EdfRecordDuration {
 public:
  // Samples a channel in one data record must fit the header's 8 digits.
  static constexpr std::uint64_t kMaxSamples = 99999999;
  // EDF's recommended most for a data record.
  static constexpr std::size_t kRecommendedRecordBytes = 61440;

  // The duration for `channels` channels sharing `wordRate` words a second
  // (the rate as its shortest decimal text, as it was typed or named), with
  // `annotationBytes` of annotations in each record: the fewest decimals,
  // then the most samples within the recommended record size, a round
  // multiple (1, 2, 5, 10...) of the shortest such duration; where no
  // record is that small, the smallest. Throws logconvert::UsageError,
  // saying why, for a rate no such duration fits.
  static EdfRecordDuration For(double wordRate, unsigned channels, std::size_t annotationBytes);

  // "0.28": the header's text.
  const std::string& Text() const { return text_; }
  // Samples of each channel in one data record.
  std::uint64_t Samples() const { return samples_; }
  // The time `scans` scans take, in nanoseconds (rounded down).
  std::uint64_t ScanNanoseconds(std::uint64_t scans) const;
  // One data record's duration, in nanoseconds (exact: at most 6 decimals).
  std::uint64_t RecordNanoseconds() const { return recordNanoseconds_; }

 private:
  EdfRecordDuration(std::uint64_t mantissa, int decimals, std::uint64_t samples);

  std::string text_;
  std::uint64_t mantissa_;  // the duration is mantissa_ / 10^decimals_ s
  std::uint64_t samples_;
  std::uint64_t recordNanoseconds_;
};

}  // namespace logconvert
