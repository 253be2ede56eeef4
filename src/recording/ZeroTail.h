#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace recording {

// Zero bytes at the end of `bytes`, in whole units of `unit` bytes: the
// zero words at the end of whole Raw words with a unit of 4.
std::size_t TrailingZeroBytes(std::span<const std::uint8_t> bytes, std::size_t unit);

// A recording read in pieces, with the run of zeros at its end set aside.
// A power cut can leave a file whose size reached the disk and whose last
// data did not: some file systems fill that end with zeros. A zero word is
// a valid Raw word (channel 0, counts 0), so such a tail would pass for
// samples. Each piece's trailing zeros are held back until something else
// follows them; then they were data after all and go on in their place.
// Only each piece's end is looked at, so ordinary data costs one load a
// piece.
class ZeroTail {
 public:
  // `unit`: 4 for Raw words, 1 for the bytes of a text form.
  explicit ZeroTail(std::size_t unit) : unit_(unit) {}

  // Passes `piece` (whole units) on to `take`, a callable taking a
  // std::span<const std::uint8_t>, bar its trailing zeros; the zeros held
  // back before go first when the piece holds anything else.
  template <typename Take>
  void Feed(std::span<const std::uint8_t> piece, Take&& take) {
    const std::size_t zeros = TrailingZeroBytes(piece, unit_);
    if (zeros < piece.size()) {
      Release(take);
      take(piece.first(piece.size() - zeros));
      passed_ += piece.size() - zeros;
    }
    held_ += zeros;
  }

  // The zeros held back are data after all: passes them on.
  template <typename Take>
  void Release(Take&& take) {
    static constexpr std::array<std::uint8_t, 4096> kZeros{};  // a multiple of any unit
    while (held_ > 0) {
      const std::size_t n = held_ < kZeros.size() ? static_cast<std::size_t>(held_) : kZeros.size();
      take(std::span<const std::uint8_t>(kZeros).first(n));
      passed_ += n;
      held_ -= n;
    }
  }

  // The zeros at the end of what was fed, held back.
  std::uint64_t Held() const { return held_; }
  // The bytes passed on: 0 when all that was fed is zeros.
  std::uint64_t Passed() const { return passed_; }

 private:
  std::size_t unit_;
  std::uint64_t held_ = 0;
  std::uint64_t passed_ = 0;
};

}  // namespace recording
