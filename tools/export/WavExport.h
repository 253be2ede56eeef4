#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "export/Exporters.h"
#include "platform/Env.h"
#include "recording/ScanGrid.h"

namespace logconvert {

// The grid as a WAV file: 16-bit PCM counts, one channel per board
// channel, at the per-channel rate rounded to a whole number of Hz (the
// true rate in the comment). The header goes first with its sizes open and
// is patched at the end; past ExportOptions::WavRf64Above the file becomes
// RF64, its JUNK chunk, reserved at the start, turned into ds64. The
// calibration, the start and the true rate are in a LIST/INFO comment
// (ICMT, ASCII). A WAV cannot mark a gap: missing cells hold 0 and are a
// loss told through the notes; the last scan, cut short where the run
// stopped, is left out and told, being no loss. One owner; `out` and the
// notes outlive it.
class WavExport : public recording::GridSink {
 public:
  WavExport(platform::OutputFile& out, const recording::GridSettings& settings, const ExportOptions& options);

  void Scans(std::uint64_t first, std::size_t scans, std::span<const std::int16_t> counts,
             std::span<const std::uint8_t> missing) override;
  void Invalid(const recording::InvalidWord&) override {}
  void Stray(const recording::StrayWord&) override {}
  void End(const recording::GridTotals& totals) override;

 private:
  void WriteCounts(std::span<const std::int16_t> counts);

  platform::OutputFile& out_;
  ExportOptions options_;
  unsigned channels_;
  std::uint64_t dataSizeAt_ = 0;  // where the data chunk's size stands
  std::uint64_t headerBytes_ = 0;
  std::uint64_t frames_ = 0;  // scans written
  // The latest block, held back (the gridder keeps it as it is) until the
  // next comes or the end tells whether its last scan is whole; each block
  // is then written with one Write.
  std::span<const std::int16_t> heldCounts_;
  std::span<const std::uint8_t> heldMissing_;
};

}  // namespace logconvert
