#pragma once

// The two markers the operator sets on the plot, A and B: each a sample
// number, or not placed; one of them chosen, the one the keys move.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace viewer {

struct Markers {
  static constexpr std::size_t kA = 0;
  static constexpr std::size_t kB = 1;

  std::array<std::optional<std::uint64_t>, 2> At;
  std::size_t Chosen = kA;

  bool Any() const { return At[kA] || At[kB]; }
  bool Both() const { return At[kA] && At[kB]; }
  void Clear() { *this = Markers{}; }
  friend bool operator==(const Markers&, const Markers&) = default;
};

inline const char* MarkerName(std::size_t marker) { return marker == Markers::kA ? "A" : "B"; }

}  // namespace viewer
