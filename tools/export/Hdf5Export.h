#pragma once

#include <memory>

#include "platform/Env.h"
#include "recording/ScanGrid.h"

namespace logconvert {

// The grid as an HDF5 file, through the HDF5 library (Linux):
//   /counts         int16 (scans, channels), in chunks of about 1 MiB of
//                   whole scans; missing cells 0; scale_factor (volts per
//                   count), add_offset 0, units "V", raw_units "counts"
//   /missing        uint8, the same shape and chunks, always compressed; 1
//                   where a cell is missing
//   /invalid_words  (word uint64, payload uint32), one row each
//   /stray_words    (word uint64, channel uint8, counts int16)
//   /events         (scan int64, text string): the run record's warnings
//                   and halts, in a file exported with a record
// and the root's attributes: the rates, channels, range, calibration,
// start, source and totals. `compress` shuffles and deflates /counts and
// the word lists. Nothing in the file depends on when or where it was
// written, so one recording exports to the same bytes.
//
// The library writes by name: it writes `out.WorkingPath()` (a seekable
// output) and has closed it when End returns, before the caller's Commit.
// Failures throw platform::FileError naming out.Path(); a sink dropped
// before End leaves the temporary file to `out` to remove. Blocks of scans
// come in order, one after another from the first block's scan, which is
// the file's scan 0; End's totals must be what was handed over
// (std::logic_error otherwise: the grid would have lost something).
//
// The Windows build has no HDF5 library: there the factory throws
// logconvert::UsageError ("HDF5 export is not available in the Windows
// build ...").
std::unique_ptr<recording::GridSink> MakeHdf5Export(platform::OutputFile& out, const recording::GridSettings& settings,
                                                    bool compress);

}  // namespace logconvert
