/*
 * Streams the words of a Raw recording through a gridder into the chosen export, in one pass or
 * two. Settings come from the run record, else from the file's name, and the record's warnings and
 * halts become events placed by scan. When these leave the scan's width open, a tally first reads
 * the input to its end to find it, and the input is then opened again for the pass that exports.
 * The output is created only once the width is known, and committed only after the source is
 * confirmed unchanged and at least one scan came out.
 */
#include "ExportRun.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Progress.h"
#include "ToolError.h"
#include "export/Exporters.h"
#include "format/LogFileName.h"
#include "recording/RawWordReader.h"
#include "recording/RecordingSettings.h"
#include "recording/RecordingTally.h"
#include "recording/RunRecord.h"
#include "recording/ScanGridder.h"

namespace logconvert {
namespace {

// Read at a time; a multiple of 4.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The export's notes on standard error, each naming the input; a loss is
// remembered for the exit status.
class StandardErrorNotes : public ExportNotes {
 public:
  explicit StandardErrorNotes(const std::string& input) : input_(input) {}
  void Note(const std::string& text) override {
    platform::WriteStandardError("logconvert: " + Quoted(input_) + ": " + text + "\n");
  }
  // Printed exactly like a note; the flag is never cleared, so one loss anywhere marks the whole
  // export.
  void Loss(const std::string& text) override {
    Note(text);
    lossy_ = true;
  }
  bool Lossy() const { return lossy_; }

 private:
  // A reference, not a copy: the string given to the constructor must outlive this object, as
  // options.Input does in RunExport.
  const std::string& input_;
  bool lossy_ = false;
};

// The run record's settings, else the name's; the channels to be found.
recording::GridSettings SettingsFor(const Options& options, const recording::RunRecord& record) {
  const std::string name(platform::FileNamePart(options.Input));
  const recording::RecordingSettings settings = recording::SettingsOf(format::ParseLogFileName(name), record);
  // options.Export must be set by now; it is dereferenced without a test.
  const std::string form(ExportName(*options.Export));
  if (!settings.Rate) {
    throw UsageError(Quoted(options.Input) + ": -f " + form +
                     " needs the rate, which neither a run record nor the file's name gives");
  }
  const std::optional<format::Calibration> calibration = settings.Calibration();
  if (!calibration) {
    throw UsageError(Quoted(options.Input) + ": -f " + form +
                     " needs the range, which neither a run record nor the file's name gives");
  }
  recording::GridSettings grid;
  grid.WordRate = *settings.Rate;
  grid.Range = std::string(calibration->RangeLabel());
  grid.FullScaleVolts = calibration->FullScale();
  grid.RangeIndex = calibration->Position();
  grid.LocalStart = settings.Start;
  grid.SourceFile = name;
  // Start is dereferenced on the strength of Usable alone. Without a usable record Channels is not
  // set here, and RunExport takes 0 as "still to be found".
  if (record.Usable) {
    const recording::RunStart& start = *record.Start;
    grid.Channels = start.ScanChannels;
    grid.Differential = start.Differential;
    // Minutes to seconds: an offset of 120 becomes 7200.
    grid.UtcOffsetSeconds = start.LocalStart.OffsetMinutes * 60;
    grid.LoggerVersion = start.Version;
  } else {
    grid.Differential = format::ParseLogFileName(name).Differential;
  }
  return grid;
}

// The record's warnings and halts at their scans, in order.
void AddEvents(const recording::RunRecord& record, recording::GridSettings& grid) {
  const double perScan = grid.SampleRate();
  for (const auto* notices : {&record.Warnings, &record.Halts}) {
    for (const recording::RunNotice& notice : *notices) {
      // The fraction is dropped: at 250 scans a second, 1.503 gives 375.75 and so scan 375. Zero,
      // negative and NaN times all go to scan 0, since converting a negative double to an unsigned
      // integer is undefined.
      const double scan = notice.At.Mono > 0 ? notice.At.Mono * perScan : 0;
      grid.Events.push_back(recording::GridEvent{static_cast<std::uint64_t>(scan), notice.Text});
    }
  }
  // The two lists were appended one after the other, so they need merging by scan. A stable sort
  // keeps warnings ahead of halts at the same scan.
  std::stable_sort(grid.Events.begin(), grid.Events.end(),
                   [](const recording::GridEvent& a, const recording::GridEvent& b) { return a.Scan < b.Scan; });
}

// Refused before anything is written: the header is patched at the end.
void RefuseUnseekable(const Options& options) {
  const std::string why = "-f " + std::string(ExportName(*options.Export)) +
                          " writes its header once the scans are counted, so it needs a disk file to write: ";
  if (options.Output == kStandardStream) throw UsageError(why + "not standard output");
  if (platform::FactsOf(options.Output).Kind == platform::FileKind::Other) {
    throw UsageError(why + Quoted(options.Output) + " is not one (a device or a FIFO)");
  }
}

}  // namespace

Converted RunExport(const Options& options, platform::Env& env, WatchedInput& in, std::span<const std::uint8_t> start,
                    std::optional<std::uint64_t> limit, bool showProgress) {
  RefuseUnseekable(options);
  const recording::RunRecord record = recording::ReadRunRecord(env, options.Input);
  recording::GridSettings settings = SettingsFor(options, record);
  AddEvents(record, settings);
  CheckOutputPath(options.Output, in.Facts(), options.Force);

  std::vector<std::uint8_t> piece(kPieceBytes);
  // Kept in a variable because Channels is filled in after the first pass, while the choice is
  // needed again below.
  const bool twoPasses = settings.Channels == 0;
  // Two passes read the same bytes twice, so a limit of 4000 bytes makes a total of 8000; `passed`
  // carries the first pass's share into the second.
  Progress progress(limit.value_or(0) * (twoPasses ? 2 : 1), showProgress);
  std::uint64_t passed = 0;  // bytes of the passes before
  // Without a record the scan's width is the check's: a pass of the tally
  // first, and the input read again.
  std::unique_ptr<WatchedInput> again;
  WatchedInput* source = &in;
  if (twoPasses) {
    recording::RecordingTally tally;
    recording::RawWordReader words(in, start, limit);
    std::uint64_t offset = 0;
    recording::ReadToEnd(
        words, piece,
        [&](std::span<const std::uint8_t> bytes) {
          tally.AddRaw(bytes, offset);
          offset += bytes.size();
        },
        [&] { progress.Update(words.WordBytes()); });
    // The width is worth using only if the input stayed the same while it was counted.
    in.CheckUnchanged();
    settings.Channels = tally.Facts().ScanChannels;
    passed = words.WordBytes();
    // The first pass has used up `in`, so the second needs an input that begins at the first byte
    // again.
    again = std::make_unique<WatchedInput>(env, options.Input);
    source = again.get();
  }

  StandardErrorNotes notes(options.Input);
  // Thrown before CreateOutput, so a recording without a valid word creates no output.
  if (settings.Channels == 0) throw NothingToExport(Quoted(options.Input) + ": no valid word: nothing to export");
  std::unique_ptr<platform::OutputFile> out = env.CreateOutput(options.Output, options.Force);
  if (!out->Seekable()) RefuseUnseekable(options);
  ExportOptions exportOptions;
  exportOptions.Notes = &notes;
  exportOptions.Compress = options.Compress;
  const std::unique_ptr<recording::GridSink> sink = MakeExport(*options.Export, *out, settings, exportOptions);
  recording::ScanGridder gridder(settings.Channels, *sink);
  // `start` holds bytes already taken from `in`, so they are handed over only when `in` is the
  // source. The reopened input delivers them itself, and passing them again would double them.
  recording::RawWordReader words(*source, twoPasses ? std::span<const std::uint8_t>() : start, limit);
  const recording::LeftAtEnd cut = recording::ReadToEnd(
      words, piece, [&](std::span<const std::uint8_t> bytes) { gridder.AddRaw(bytes); },
      [&] { progress.Update(passed + words.WordBytes()); });
  source->CheckUnchanged();
  const recording::GridTotals totals = gridder.Finish();
  // Still possible with a known width: a record may tell of 4 channels while the valid words are
  // all of channels beyond them. The throw comes before Commit.
  if (totals.Scans == 0) {
    throw NothingToExport(Quoted(options.Input) + ": " +
                          (totals.StrayWords > 0 ? "no scan (every valid word is of a channel beyond it)"
                                                 : "no valid word") +
                          ": nothing to export");
  }
  out->Commit();
  return Converted{cut, notes.Lossy()};
}

}  // namespace logconvert
