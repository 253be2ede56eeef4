#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "LogconvertMain.h"
#include "LogconvertOptions.h"
#include "WatchedInput.h"
#include "platform/Env.h"

namespace logconvert {

// Exports the Raw recording `in` (its first bytes `start` read already, as
// far as `limit`) to options.Export's form: the grid's settings from the
// run record, else from the name with the scan's width from a first pass
// (the check's tally) over the input; the grid then to the export, which
// tells what it must through the tool's notes. Refuses an output that is
// not a disk file (its header is patched at the end) before writing
// anything. Throws as Run does; NothingToExport without a scan.
Converted RunExport(const Options& options, platform::Env& env, WatchedInput& in, std::span<const std::uint8_t> start,
                    std::optional<std::uint64_t> limit, bool showProgress);

}  // namespace logconvert
