#include "export/EdfExport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <limits>
#include <stdexcept>
#include <vector>

#include "TextNumbers.h"
#include "ToolError.h"
#include "export/EdfHeader.h"
#include "export/EdfLosses.h"
#include "export/EdfRecordDuration.h"
#include "export/EdfSamples.h"
#include "export/EdfTal.h"

namespace logconvert {

namespace {

// The time-keeping TAL and the padding's, at most.
constexpr std::size_t kTimeKeepingRoom = 40;
constexpr std::size_t kPaddingRoom = 192;
// An event's TAL beside its text: the onset and the separators.
constexpr std::size_t kEventOverhead = 40;
constexpr std::uint8_t kDigitalMinimumLow = 0x00;
constexpr std::uint8_t kDigitalMinimumHigh = 0x80;

// Every record reserves room for all of the run record's events (a few
// warnings and a halt), so that the last can take those past the end.
std::size_t AnnotationBytes(const recording::GridSettings& settings) {
  std::size_t bytes = kTimeKeepingRoom + EdfLosses::kRoom + kPaddingRoom;
  for (const auto& event : settings.Events) bytes += event.Text.size() + kEventOverhead;
  return bytes + bytes % 2;  // whole 16-bit samples
}

class EdfExport final : public recording::GridSink {
 public:
  EdfExport(platform::OutputFile& output, const recording::GridSettings& settings,
            const std::function<void(std::string)>& note)
      : output_(output),
        channels_(settings.Channels),
        annotationBytes_(AnnotationBytes(settings)),
        duration_(EdfRecordDuration::For(settings.WordRate, settings.Channels, annotationBytes_)),
        samples_(duration_.Samples()),
        record_(static_cast<std::size_t>(samples_ * channels_ * 2 + annotationBytes_)),
        signals_{record_.data(), channels_, static_cast<std::size_t>(samples_)},
        losses_(channels_),
        events_(settings.Events) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const recording::GridEvent& a, const recording::GridEvent& b) { return a.Scan < b.Scan; });
    if (settings.LocalStart) timeline_.StartNanoseconds = std::uint64_t{1000} * static_cast<std::uint64_t>(settings.LocalStart->Microsecond);
    timeline_.Duration = &duration_;
    if (record_.size() > EdfRecordDuration::kRecommendedRecordBytes) {
      note("EDF+ data records of " + duration_.Text() + " s take " + std::to_string(record_.size()) +
           " bytes, more than the recommended 61440: no shorter duration holds a whole number of samples at " +
           Shortest(settings.SampleRate()) + " Hz a channel");
    }
    output_.Write(EdfHeader(settings, duration_, annotationBytes_, note));
  }

  void Scans(std::uint64_t first, std::size_t scans, std::span<const std::int16_t> counts,
             std::span<const std::uint8_t> missing) override {
    if (!started_) {
      started_ = true;
      timeline_.FirstScan = first;
      nextScan_ = first;
    }
    if (first != nextScan_) throw std::logic_error("EDF+ export: scans out of order");
    for (std::size_t i = 0; i < scans;) {
      // A full record waits for the next scan, so that the words after its
      // last scan's (in that scan) are annotated with it.
      if (inRecord_ == samples_) WriteRecord(false);
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(scans - i, samples_ - inRecord_));
      const std::size_t cells = n * channels_;
      const std::size_t from = i * channels_;
      PlaceScans(counts.subspan(from, cells), signals_, static_cast<std::size_t>(inRecord_));
      if (AnyMissing(missing.subspan(from, cells))) MarkMissing(nextScan_ + i, missing.subspan(from, cells));
      inRecord_ += n;
      i += n;
    }
    nextScan_ += scans;
  }

  void Invalid(const recording::InvalidWord& word) override {
    losses_.Invalid(word.Word, word.Payload, word.Scan);
  }

  void Stray(const recording::StrayWord& word) override {
    losses_.Stray(word.Word, word.Channel, word.Counts, word.Scan);
  }

  void End(const recording::GridTotals&) override {
    if (inRecord_ > 0) WriteRecord(true);
    const std::string count = RecordCountField(records_);
    output_.WriteAt(kRecordCountOffset, {reinterpret_cast<const std::uint8_t*>(count.data()), count.size()});
  }

 private:
  // Missing cells are few (about one a scan that an invalid word broke):
  // a block's are looked for eight at a time, without a branch a cell.
  static bool AnyMissing(std::span<const std::uint8_t> missing) {
    std::uint8_t any = 0;
    for (const std::uint8_t cell : missing) any |= cell;
    return any != 0;
  }

  // The missing cells of the scans from `scan` just placed: the digital
  // minimum in their samples, each annotated, in the cells' order.
  void MarkMissing(std::uint64_t scan, std::span<const std::uint8_t> missing) {
    for (std::size_t from = 0; from < missing.size(); from += 8) {
      const std::size_t end = std::min(missing.size(), from + 8);
      if (end - from == 8) {
        std::uint64_t eight;
        std::memcpy(&eight, missing.data() + from, 8);
        if (eight == 0) continue;
      }
      for (std::size_t cell = from; cell < end; ++cell) {
        if (missing[cell] == 0) continue;
        const std::size_t i = cell / channels_;
        const auto c = static_cast<unsigned>(cell % channels_);
        std::uint8_t* sample = record_.data() + (c * samples_ + inRecord_ + i) * 2;
        sample[0] = kDigitalMinimumLow;
        sample[1] = kDigitalMinimumHigh;
        losses_.Missing(scan + i, c);
      }
    }
  }

  // The record being filled, as the file holds it; the last is padded.
  void WriteRecord(bool last) {
    const std::uint64_t padding = samples_ - inRecord_;
    for (unsigned c = 0; c < channels_; ++c) {
      for (std::uint64_t i = inRecord_; i < samples_; ++i) {
        const auto at = static_cast<std::size_t>((c * samples_ + i) * 2);
        record_[at] = kDigitalMinimumLow;
        record_[at + 1] = kDigitalMinimumHigh;
      }
    }
    const std::span<std::uint8_t> signal(record_.data() + samples_ * channels_ * 2, annotationBytes_);
    std::fill(signal.begin(), signal.end(), std::uint8_t{0});
    TalWriter tals(signal);
    tals.TimeKeeping(timeline_.StartNanoseconds + records_ * duration_.RecordNanoseconds());

    const std::uint64_t recordEnd = timeline_.FirstScan + (records_ + 1) * samples_;
    const std::uint64_t endScan = last ? std::numeric_limits<std::uint64_t>::max() : recordEnd;
    // Events past the last scan are told at its time.
    const std::uint64_t lastScan = nextScan_ > 0 ? nextScan_ - 1 : 0;
    std::size_t eventsEnd = nextEvent_;
    std::size_t eventBytes = 0;
    while (eventsEnd < events_.size() && events_[eventsEnd].Scan < endScan) {
      const auto& event = events_[eventsEnd++];
      eventBytes += TalSize(timeline_.Onset(std::min(event.Scan, lastScan)), 0, event.Text);
    }
    const std::uint64_t paddingOnset = timeline_.Onset(nextScan_);
    const std::uint64_t paddingSpan = duration_.ScanNanoseconds(padding);
    ShortText paddingText;
    paddingText << "padding: " << padding << " samples a channel after the end, at -32768";
    const std::size_t paddingBytes = padding > 0 ? TalSize(paddingOnset, paddingSpan, paddingText.View()) : 0;

    losses_.WriteUpTo(endScan, timeline_, tals.Left() - eventBytes - paddingBytes, tals);
    for (; nextEvent_ < eventsEnd; ++nextEvent_) {
      const auto& event = events_[nextEvent_];
      tals.Annotation(timeline_.Onset(std::min(event.Scan, lastScan)), 0, event.Text);
    }
    if (padding > 0) tals.Annotation(paddingOnset, paddingSpan, paddingText.View());

    output_.Write(record_);
    ++records_;
    inRecord_ = 0;
  }

  platform::OutputFile& output_;
  const unsigned channels_;
  const std::size_t annotationBytes_;
  const EdfRecordDuration duration_;
  const std::uint64_t samples_;  // of each channel in a record
  // One data record: each channel's samples in turn, then the annotations.
  std::vector<std::uint8_t> record_;
  const EdfSignals signals_;  // record_'s
  EdfLosses losses_;
  EdfTimeline timeline_;
  std::vector<recording::GridEvent> events_;
  std::size_t nextEvent_ = 0;
  bool started_ = false;
  std::uint64_t nextScan_ = 0;
  std::uint64_t inRecord_ = 0;  // scans in record_
  std::uint64_t records_ = 0;   // written
};

}  // namespace

std::unique_ptr<recording::GridSink> MakeEdfExport(platform::OutputFile& output,
                                                   const recording::GridSettings& settings,
                                                   const ExportOptions& options) {
  if (!output.Seekable()) {
    throw UsageError("EDF+ writes its number of data records into its header at the end: it needs a file, "
                     "not standard output or a FIFO");
  }
  if (settings.Channels < 1 || settings.Channels > 8) throw std::logic_error("EDF+ export: 1 to 8 channels");
  ExportNotes* notes = options.Notes;
  return std::make_unique<EdfExport>(output, settings, [notes](const std::string& text) {
    if (notes) notes->Note(text);
  });
}

}  // namespace logconvert
