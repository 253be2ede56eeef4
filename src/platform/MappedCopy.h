#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// Copies into `into` the bytes at `from`, which lie in the mapped view
// [viewBegin, viewEnd) of a file; returns how many it copied. It stops
// short, without a fault, at the first page that has no file beneath it
// any more because the file was cut short since it was mapped.
std::size_t CopyFromView(std::span<std::uint8_t> into, const std::uint8_t* from, const std::uint8_t* viewBegin,
                         const std::uint8_t* viewEnd);

}  // namespace platform
