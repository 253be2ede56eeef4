#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "recording/ScanGrid.h"

namespace logconvert {

// The forms a recording is exported to, each through the grid.
enum class ExportForm { Hdf5, Edf, Wav };

// What an export tells on standard error: a note, or a loss the form could
// not mark in its file, which makes the tool's status say the export is not
// whole (exit 3).
class ExportNotes {
 public:
  virtual ~ExportNotes() = default;
  virtual void Note(const std::string& text) = 0;
  virtual void Loss(const std::string& text) = 0;
};

struct ExportOptions {
  ExportNotes* Notes = nullptr;  // outlives the export; required
  bool Compress = false;         // HDF5: shuffle and deflate level 1
  // WAV: RF64 once the RIFF size (the file less 8 bytes) passes this; a
  // test lowers it to see RF64 without a 4 GiB file.
  std::uint64_t WavRf64Above = 0xFFFFFFFFu;
};

// The export of `form` into `out` (Seekable), for a grid of `settings`.
// Throws UsageError for a form or settings the export cannot write.
std::unique_ptr<recording::GridSink> MakeExport(ExportForm form, platform::OutputFile& out,
                                                const recording::GridSettings& settings,
                                                const ExportOptions& options);

// The ending the output gets beside the input: ".h5", ".edf", ".wav".
std::string_view ExportEnding(ExportForm form);
// "hdf5", "edf", "wav": what -f takes.
std::string_view ExportName(ExportForm form);

}  // namespace logconvert
