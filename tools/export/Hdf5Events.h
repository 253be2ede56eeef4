#pragma once

#include <hdf5.h>

#include <cstdint>
#include <span>
#include <string>

#include "recording/ScanGrid.h"

namespace logconvert {

// /events: (scan int64, text UTF-8 string), one row per event, its scan
// counted from `firstScan`, the file's first; written whole, as the events
// are known before the first scan. Empty when the record had none.
void WriteHdf5Events(hid_t file, std::span<const recording::GridEvent> events, std::uint64_t firstScan,
                     const std::string& path);

}  // namespace logconvert
