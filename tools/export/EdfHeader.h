#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/EdfRecordDuration.h"
#include "recording/ScanGrid.h"

namespace logconvert {

// The EDF+C header for the grid's channels (Ch0 to Ch<W-1>, 16-bit counts,
// calibrated so that a reader's value is counts x full scale / 32768) and
// the annotation signal of `annotationBytes` a record: printable US-ASCII
// only, with no path and no time of the conversion in it. The number of
// data records is -1, a file still being written, until patched at
// kRecordCountOffset with RecordCountField. Tells `note` what the header
// cannot say as the grid does (no start known, a year it cannot date).
std::vector<std::uint8_t> EdfHeader(const recording::GridSettings& settings, const EdfRecordDuration& duration,
                                    std::size_t annotationBytes, const std::function<void(std::string)>& note);

inline constexpr std::uint64_t kRecordCountOffset = 236;
// The 8 characters of the number of data records.
std::string RecordCountField(std::uint64_t records);

// A limit of the physical range, in the header's 8 characters: as many
// decimals as fit, rounded, without trailing zeros ("4.999847", "-5").
std::string PhysicalLimitField(double value);

}  // namespace logconvert
