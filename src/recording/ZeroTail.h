#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace recording {

// Zero bytes at the end of `bytes`, in whole units of `unit` bytes: the
// zero words at the end of whole Raw words with a unit of 4.
inline std::size_t TrailingZeroBytes(std::span<const std::uint8_t> bytes, std::size_t unit) {
  std::size_t end = bytes.size();
  // Eight bytes at a time: a file of nothing but zeros is read to its end.
  while (end >= 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes.data() + end - 8, 8);
    if (eight != 0) break;
    end -= 8;
  }
  while (end > 0 && bytes[end - 1] == 0) --end;
  const std::size_t zeros = bytes.size() - end;
  return zeros - zeros % unit;
}

// A recording read in pieces, with the run of zeros at its end set aside,
// as logconvert's check and its conversion both leave it out. A power cut
// can leave a file whose size reached the disk and whose last data did not:
// some file systems fill that end with zeros. A zero word is a valid Raw
// word (channel 0, counts 0), so such a tail would pass for samples. A
// piece ending in zeros is held back (copied), and the pieces of nothing but
// zeros after it counted, until something else follows: then they were data
// after all and go on first, each piece as it came, so that a conversion's
// All Channels rows break where they did live. Only each piece's end is
// looked at, so ordinary data costs one load a piece.
class ZeroTail {
 public:
  // `unit`: 4 for Raw words, 1 for the bytes of a text form.
  explicit ZeroTail(std::size_t unit) : unit_(unit) {}

  // Passes `piece` (whole units; all pieces of one size but the last) on
  // to `take`, a callable taking a std::span<const std::uint8_t>, or holds
  // it back as above.
  template <typename Take>
  void Feed(std::span<const std::uint8_t> piece, Take&& take) {
    const std::size_t zeros = TrailingZeroBytes(piece, unit_);
    if (zeros == piece.size()) {
      if (piece.empty()) return;
      if (zeroPieces_++ == 0) firstZeros_ = piece.size();
      lastZeros_ = piece.size();
      zeroBytes_ += piece.size();
      return;
    }
    Release(take);
    if (zeros == 0) {
      Pass(piece, take);
      return;
    }
    held_.assign(piece.begin(), piece.end());
    heldData_ = piece.size() - zeros;
  }

  // After the last piece. `release`: the zeros held back are data after all
  // (what followed them is not zeros), and go on as Feed would pass them;
  // else the piece held goes on cut short before its zeros, and they stay
  // held.
  template <typename Take>
  void End(bool release, Take&& take) {
    if (release) {
      Release(take);
    } else if (!held_.empty()) {
      Pass(std::span<const std::uint8_t>(held_).first(heldData_), take);
    }
  }

  // The zeros at the end of what was fed, held back.
  std::uint64_t Held() const { return held_.size() - heldData_ + zeroBytes_; }
  // The bytes passed on: 0 when all that was fed is zeros.
  std::uint64_t Passed() const { return passed_; }

 private:
  template <typename Take>
  void Pass(std::span<const std::uint8_t> bytes, Take&& take) {
    take(bytes);
    passed_ += bytes.size();
  }

  template <typename Take>
  void Release(Take&& take) {
    if (!held_.empty()) Pass(held_, take);
    held_.clear();
    heldData_ = 0;
    if (zeroPieces_ == 0) return;
    // Zeros that turned out to be data, rare enough to be made when needed.
    const std::vector<std::uint8_t> zeros(firstZeros_);
    for (std::uint64_t i = 0; i + 1 < zeroPieces_; ++i) Pass(zeros, take);
    Pass(std::span(zeros).first(lastZeros_), take);
    zeroPieces_ = 0;
    zeroBytes_ = 0;
  }

  std::size_t unit_;
  // A piece that ended in zeros; `heldData_` of its bytes come before them.
  // Empty when none is held.
  std::vector<std::uint8_t> held_;
  std::size_t heldData_ = 0;
  // Pieces of nothing but zeros after the held one (or from the start): the
  // first and the last one's sizes, and all their bytes.
  std::uint64_t zeroPieces_ = 0;
  std::size_t firstZeros_ = 0;
  std::size_t lastZeros_ = 0;
  std::uint64_t zeroBytes_ = 0;
  std::uint64_t passed_ = 0;
};

}  // namespace recording
