#include "RecordComparison.h"

namespace logconvert {

std::optional<RecordComparison> CompareWithRecord(const recording::RunRecord& record,
                                                  const recording::TallyFacts& tally) {
  if (!record.Usable) return std::nullopt;
  RecordComparison compared;
  if (record.End) {
    compared.RecordWords = record.End->WordsWritten;
  } else if (!record.Progress.empty()) {
    compared.By = RecordComparison::Against::Durable;
    compared.RecordWords = record.Progress.back().WordsDurable;
    compared.DurableMono = record.Progress.back().At.Mono;
  } else {
    return std::nullopt;
  }
  compared.FileWords = tally.Words;
  // A lost or repeated word breaks the channel sequence where it was;
  // whole scans lost or repeated leave it unbroken anywhere, and so do
  // words at the ends.
  const std::uint64_t off = compared.FileWords > compared.RecordWords ? compared.FileWords - compared.RecordWords
                                                                      : compared.RecordWords - compared.FileWords;
  if (tally.Breaks.Count > 0) {
    compared.Where = RecordComparison::Placed::AtBreaks;
  } else if (tally.ScanChannels > 0 && off % tally.ScanChannels == 0) {
    compared.Where = RecordComparison::Placed::WholeScans;
  }
  return compared;
}

}  // namespace logconvert
