#include "recording/ScanGridder.h"

#include <algorithm>
#include <limits>

#include "format/Sample.h"
#include "format/SampleWord.h"

namespace recording {

namespace SampleWord = format::SampleWord;

ScanGridder::ScanGridder(unsigned channels, GridSink& sink, std::uint64_t first, std::optional<std::uint64_t> count,
                         std::size_t blockScans)
    : channels_(channels),
      sink_(sink),
      first_(first),
      end_(count && *count <= std::numeric_limits<std::uint64_t>::max() - first ? first + *count
                                                                                 : std::numeric_limits<std::uint64_t>::max()),
      blockScans_(blockScans),
      counts_(blockScans * channels, 0),
      missing_(blockScans * channels, 1),
      blockFirst_(first) {}

void ScanGridder::AddRaw(std::span<const std::uint8_t> bytes) {
  const std::size_t words = bytes.size() / 4;
  for (std::size_t i = 0; i < words; ++i, ++word_) {
    const std::uint32_t word = format::WordAt(bytes.data() + 4 * i);
    if (SampleWord::IsInvalid(word)) {
      if (InRange(LossScan())) {
        ++totals_.InvalidWords;
        sink_.Invalid(InvalidWord{word_, SampleWord::InvalidPayload(word), LossScan()});
      }
      continue;
    }
    const unsigned channel = SampleWord::Channel(word);
    if (channel >= channels_) {
      if (InRange(LossScan())) {
        ++totals_.StrayWords;
        sink_.Stray(StrayWord{word_, static_cast<std::uint8_t>(channel), SampleWord::Counts(word), LossScan()});
      }
      continue;
    }
    if (static_cast<int>(channel) <= previous_ || !started_) NextScan();
    previous_ = static_cast<int>(channel);
    if (countsRow_ != nullptr) {
      countsRow_[channel] = SampleWord::Counts(word);
      missingRow_[channel] = 0;
      ++filled_;
    }
  }
}

void ScanGridder::NextScan() {
  if (started_) {
    ++scan_;
  } else {
    started_ = true;
  }
  countsRow_ = nullptr;
  missingRow_ = nullptr;
  if (!InRange(scan_)) return;
  if (scan_ - blockFirst_ == blockScans_) Flush(scan_);
  const std::size_t at = static_cast<std::size_t>(scan_ - blockFirst_) * channels_;
  countsRow_ = counts_.data() + at;
  missingRow_ = missing_.data() + at;
}

void ScanGridder::Flush(std::uint64_t nextFirst) {
  const std::uint64_t last = started_ ? std::min(scan_, end_ - 1) : 0;
  if (started_ && last >= blockFirst_) {
    const auto rows = static_cast<std::size_t>(std::min<std::uint64_t>(last - blockFirst_ + 1, blockScans_));
    const std::size_t cells = rows * channels_;
    sink_.Scans(blockFirst_, rows, std::span(counts_).first(cells), std::span(missing_).first(cells));
    std::fill_n(counts_.begin(), cells, std::int16_t{0});
    std::fill_n(missing_.begin(), cells, std::uint8_t{1});
  }
  blockFirst_ = nextFirst;
}

GridTotals ScanGridder::Finish() {
  if (started_ && scan_ >= first_) {
    const std::uint64_t last = std::min(scan_, end_ - 1);
    totals_.Scans = last - first_ + 1;
    totals_.MissingCells = totals_.Scans * channels_ - filled_;
    // Only the recording's last scan ends where the run stopped.
    if (last == scan_) totals_.MissingAtTheEnd = channels_ - 1 - static_cast<unsigned>(previous_);
    Flush(blockFirst_);
  }
  countsRow_ = nullptr;
  missingRow_ = nullptr;
  sink_.End(totals_);
  return totals_;
}

}  // namespace recording
