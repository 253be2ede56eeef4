#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace recording {

// How often something happened and where it happened first: a count with
// the first kKept places, in a fixed array so that noting one costs no
// allocation however often it happens.
template <typename Place>
struct FirstPlaces {
  static constexpr std::size_t kKept = 10;

  std::uint64_t Count = 0;
  std::array<Place, kKept> Places{};

  std::size_t Kept() const { return Count < kKept ? static_cast<std::size_t>(Count) : kKept; }
  // The places kept, in a range-for.
  const Place* begin() const { return Places.data(); }
  const Place* end() const { return Places.data() + Kept(); }
  void Note(const Place& place) {
    if (Count < kKept) Places[static_cast<std::size_t>(Count)] = place;
    ++Count;
  }
};

}  // namespace recording
