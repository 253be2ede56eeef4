#pragma once

#include <memory>

#include "export/Exporters.h"
#include "platform/Env.h"
#include "recording/ScanGrid.h"

namespace logconvert {

// The EDF+C export of the grid into `output` (seekable; it outlives the
// sink): one 16-bit signal of counts per channel, Ch0 to Ch<W-1>, and the
// "EDF Annotations" signal with every loss and the run record's events.
// The header is written now, its number of data records at End.
//
// - Data records last a duration that holds a whole number of samples
//   (EdfRecordDuration); the last is padded with -32768, annotated.
// - A missing cell holds -32768, the digital minimum, and is annotated:
//   the annotation is what tells it from a sample clipped there.
// - Losses are annotated in the data record of their scan, at its time,
//   coalesced into runs within the record's fixed room (EdfLosses).
//
// Throws UsageError (exit status 2), before writing anything, for an
// output that is not seekable or a rate no data record duration holds
// ("EDF+ cannot hold <rate> Hz a channel: ..."). Its notes (records past
// the recommended size, no start known) go to `options.Notes`; every loss
// is in the file, so none is told as one.
std::unique_ptr<recording::GridSink> MakeEdfExport(platform::OutputFile& output,
                                                   const recording::GridSettings& settings,
                                                   const ExportOptions& options);

}  // namespace logconvert
