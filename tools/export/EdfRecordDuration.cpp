#include "export/EdfRecordDuration.h"

#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>

#include "TextNumbers.h"
#include "ToolError.h"

namespace logconvert {

namespace {

constexpr std::uint64_t Power10(int exponent) {
  std::uint64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// The duration's text holds at most 8 characters: with no point, 8 digits;
// with one, 7 digits ("0.000001" at most 6 decimals, "1234.567").
constexpr int kMaxDecimals = 6;
constexpr std::uint64_t MaxMantissa(int decimals) { return decimals == 0 ? 99999999 : 9999999; }

// Past this a numerator or denominator could overflow the arithmetic below;
// no duration of 8 characters could hold such a rate's samples anyway.
constexpr std::uint64_t kMaxTerm = Power10(17);

// `value` as the fraction its shortest decimal text tells: 2.5 is 5/2, the
// double nearest 0.1 is 1/10.
std::optional<std::pair<std::uint64_t, std::uint64_t>> DecimalFraction(double value) {
  char text[400];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc()) return std::nullopt;
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  bool fraction = false;
  for (const char* c = text; c != end; ++c) {
    if (*c == '.') {
      fraction = true;
      continue;
    }
    if (numerator > kMaxTerm || denominator > kMaxTerm) return std::nullopt;
    numerator = numerator * 10 + static_cast<std::uint64_t>(*c - '0');
    if (fraction) denominator *= 10;
  }
  const std::uint64_t common = std::gcd(numerator, denominator);
  return std::pair{numerator / common, denominator / common};
}

// The most of 1, 2, 5, 10, 20, 50... up to `most`: round durations for
// whoever reads the header, at up to 2.5 times the records' count.
std::uint64_t RoundSteps(std::uint64_t most) {
  std::uint64_t steps = 1;
  for (std::uint64_t decade = 1; decade <= most; decade *= 10) {
    for (const std::uint64_t digit : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{5}}) {
      if (digit * decade <= most) steps = digit * decade;
    }
    if (decade > most / 10) break;
  }
  return steps;
}

struct Candidate {
  std::uint64_t Mantissa = 0;
  int Decimals = 0;
  std::uint64_t Samples = 0;
  std::size_t Bytes = 0;
};

}  // namespace

EdfRecordDuration EdfRecordDuration::For(double wordRate, unsigned channels, std::size_t annotationBytes) {
  const std::string refused = "EDF+ cannot hold " + Shortest(wordRate / channels) +
                              " Hz a channel: no data record duration written in 8 characters holds a whole "
                              "number of its samples";
  if (!(wordRate > 0) || !std::isfinite(wordRate) || channels == 0) throw UsageError(refused);
  const auto fraction = DecimalFraction(wordRate);
  if (!fraction) throw UsageError(refused);
  // The rate a channel is p / q samples a second, in lowest terms.
  const std::uint64_t shared = std::gcd(fraction->first, std::uint64_t{channels});
  const std::uint64_t p = fraction->first / shared;
  const std::uint64_t q = fraction->second * (channels / shared);
  // A duration m / 10^e holds m p / (q 10^e) samples: m must be a multiple
  // of q 10^e / gcd(p, 10^e) (p and q share no factor), and each such step
  // adds p / gcd(p, 10^e) samples.
  std::optional<Candidate> within;
  std::optional<Candidate> smallest;
  for (int decimals = 0; decimals <= kMaxDecimals && !within; ++decimals) {
    const std::uint64_t scale = Power10(decimals);
    const std::uint64_t common = std::gcd(p, scale);
    if (q > MaxMantissa(decimals)) break;
    const std::uint64_t step = q * (scale / common);
    const std::uint64_t samplesPerStep = p / common;
    if (step > MaxMantissa(decimals) || samplesPerStep > kMaxSamples) continue;
    const std::uint64_t stepBytes = samplesPerStep * channels * 2;
    const std::uint64_t most = std::min(MaxMantissa(decimals) / step, kMaxSamples / samplesPerStep);
    const auto candidate = [&](std::uint64_t steps) {
      return Candidate{steps * step, decimals, steps * samplesPerStep,
                       static_cast<std::size_t>(steps * stepBytes + annotationBytes)};
    };
    if (annotationBytes + stepBytes <= kRecommendedRecordBytes) {
      within = candidate(RoundSteps(std::min(most, (kRecommendedRecordBytes - annotationBytes) / stepBytes)));
    } else if (!smallest || candidate(1).Bytes < smallest->Bytes) {
      smallest = candidate(1);
    }
  }
  const std::optional<Candidate>& chosen = within ? within : smallest;
  if (!chosen) throw UsageError(refused);
  return EdfRecordDuration(chosen->Mantissa, chosen->Decimals, chosen->Samples);
}

EdfRecordDuration::EdfRecordDuration(std::uint64_t mantissa, int decimals, std::uint64_t samples)
    : mantissa_(mantissa), samples_(samples), recordNanoseconds_(mantissa * Power10(9 - decimals)) {
  std::string digits = std::to_string(mantissa);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    // "0.30" reads as "0.3".
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  text_ = digits;
}

std::uint64_t EdfRecordDuration::ScanNanoseconds(std::uint64_t scans) const {
  // Whole records exactly, then the part of one: each term below stays
  // under 10^17 (samples_ and mantissa_ under 10^8).
  const std::uint64_t nanosPerUnit = recordNanoseconds_ / mantissa_;  // 10^(9 - decimals)
  const std::uint64_t units = (scans % samples_) * mantissa_;
  return (scans / samples_) * recordNanoseconds_ + (units / samples_) * nanosPerUnit +
         (units % samples_) * nanosPerUnit / samples_;
}

}  // namespace logconvert
