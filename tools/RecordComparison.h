#pragma once

#include <cstdint>
#include <optional>

#include "recording/RecordingTally.h"
#include "recording/RunRecord.h"

namespace logconvert {

// The words a file holds against those its run record says it must: the
// end's words written, or, for a run that did not end cleanly, at least
// the words on the disk by its last progress line (a kill or a crash
// leaves more written than that; a power cut no less).
struct RecordComparison {
  enum class Against {
    Written,  // the end's words_written: exactly these
    Durable,  // no end: at least the last progress line's words_durable
  };
  // Where words lost or gained can lie, as far as the file can show it.
  enum class Placed {
    AtBreaks,    // the channel sequence breaks: there, or at the start or the end
    WholeScans,  // whole scans, at the start, the end or between two scans
    StartOrEnd,  // at the start or the end, and perhaps whole scans between
  };

  Against By = Against::Written;
  std::uint64_t RecordWords = 0;  // words_written or words_durable
  double DurableMono = 0;         // the progress line's mono, for Durable
  std::uint64_t FileWords = 0;
  Placed Where = Placed::StartOrEnd;

  // Words in the file less the record's.
  std::int64_t Difference() const {
    return FileWords >= RecordWords ? static_cast<std::int64_t>(FileWords - RecordWords)
                                    : -static_cast<std::int64_t>(RecordWords - FileWords);
  }
  bool Damage() const { return By == Against::Written ? FileWords != RecordWords : FileWords < RecordWords; }
};

// Nothing when the record is not in use, or tells nothing to compare with
// (no end and no progress line).
std::optional<RecordComparison> CompareWithRecord(const recording::RunRecord& record,
                                                  const recording::TallyFacts& tally);

}  // namespace logconvert
