#pragma once

// What the EDF+ export's tests share: a grid made up in the test and fed
// to a sink as the gridder feeds it (each block's losses before it), a
// result file in memory, and the file's bytes taken apart again: header
// fields, each channel's samples and each record's annotations.

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "format/Calibration.h"
#include "format/LogFileName.h"
#include "export/Exporters.h"
#include "platform/Env.h"
#include "recording/ScanGrid.h"

namespace edf_testing {

struct TestGrid {
  unsigned Channels = 3;
  double WordRate = 3000;
  std::uint32_t RangeIndex = 1;
  std::uint64_t Scans = 100;
  std::set<std::uint64_t> MissingCells;  // scan * Channels + channel
  std::vector<recording::InvalidWord> Invalid;
  std::vector<recording::StrayWord> Stray;
  std::vector<recording::GridEvent> Events;

  // Every count a channel can give turns up, both ends included.
  std::int16_t Counts(std::uint64_t scan, unsigned channel) const {
    return static_cast<std::int16_t>(static_cast<std::int32_t>((scan * 7919 + channel * 4099) % 65536) - 32768);
  }
  bool Missing(std::uint64_t scan, unsigned channel) const {
    return MissingCells.contains(scan * Channels + channel);
  }
  void MissChannels(std::uint64_t scan, unsigned from, unsigned to) {
    for (unsigned c = from; c <= to; ++c) MissingCells.insert(scan * Channels + c);
  }

  recording::GridSettings Settings() const {
    recording::GridSettings settings;
    settings.Channels = Channels;
    settings.WordRate = WordRate;
    const auto& range = format::kInputRanges[RangeIndex];
    settings.Range = std::string(range.Label);
    settings.FullScaleVolts = range.FullScaleVolts;
    settings.RangeIndex = RangeIndex;
    settings.LocalStart = format::LocalTime{2024, 1, 2, 3, 4, 5, 250000};
    settings.UtcOffsetSeconds = 3600;
    settings.SourceFile = "20240102_030405 " + std::to_string(static_cast<long long>(WordRate)) + " Hz @ " +
                          std::to_string(RangeIndex) + " Raw.bin";
    settings.Events = Events;
    return settings;
  }

  // In blocks of `blockScans`, each block's invalid and stray words first.
  void Feed(recording::GridSink& sink, std::uint64_t blockScans = 1000) const {
    std::vector<std::int16_t> counts;
    std::vector<std::uint8_t> missing;
    std::size_t invalid = 0;
    std::size_t stray = 0;
    for (std::uint64_t first = 0; first < Scans; first += blockScans) {
      const std::uint64_t end = std::min(Scans, first + blockScans);
      while (invalid < Invalid.size() && Invalid[invalid].Scan < end) sink.Invalid(Invalid[invalid++]);
      while (stray < Stray.size() && Stray[stray].Scan < end) sink.Stray(Stray[stray++]);
      counts.assign((end - first) * Channels, 0);
      missing.assign((end - first) * Channels, 0);
      for (std::uint64_t scan = first; scan < end; ++scan) {
        for (unsigned c = 0; c < Channels; ++c) {
          const std::size_t cell = (scan - first) * Channels + c;
          if (Missing(scan, c)) {
            missing[cell] = 1;
          } else {
            counts[cell] = Counts(scan, c);
          }
        }
      }
      sink.Scans(first, static_cast<std::size_t>(end - first), counts, missing);
    }
    recording::GridTotals totals;
    totals.Scans = Scans;
    totals.MissingCells = MissingCells.size();
    totals.InvalidWords = Invalid.size();
    totals.StrayWords = Stray.size();
    sink.End(totals);
  }
};

// A result file in memory.
class MemoryOutput final : public platform::OutputFile {
 public:
  explicit MemoryOutput(bool seekable = true) : seekable_(seekable) {}
  const std::string& Path() const noexcept override { return path_; }
  void Write(std::span<const std::uint8_t> bytes) override { Bytes.insert(Bytes.end(), bytes.begin(), bytes.end()); }
  bool Seekable() const noexcept override { return seekable_; }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!seekable_ || offset + bytes.size() > Bytes.size()) throw std::logic_error("WriteAt past the end");
    std::copy(bytes.begin(), bytes.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  std::string WorkingPath() const override { return {}; }
  void Commit() override {}

  std::vector<std::uint8_t> Bytes;

 private:
  bool seekable_;
  std::string path_ = "memory.edf";
};

// What an export told, kept.
struct ToldNotes final : logconvert::ExportNotes {
  void Note(const std::string& text) override { Notes.push_back(text); }
  void Loss(const std::string& text) override { Losses.push_back(text); }
  std::vector<std::string> Notes;
  std::vector<std::string> Losses;
};

struct Tal {
  std::string Onset;
  std::string Duration;
  std::vector<std::string> Texts;
};

// An EDF+ file taken apart by the header's own numbers.
struct EdfFile {
  std::string Header;
  std::size_t Signals = 0;
  std::uint64_t Records = 0;
  std::vector<std::size_t> Samples;              // a record, each signal
  std::vector<std::vector<std::int16_t>> Data;   // each ordinary signal, all records
  std::vector<std::vector<Tal>> Annotations;     // each record's TALs

  // The `index`th of the fields of `width` that start at `offset`,
  // spaces at its end taken off.
  std::string Field(std::size_t offset, std::size_t width, std::size_t index = 0) const {
    std::string field = Header.substr(offset + index * width, width);
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
  }
  // A field of the signals' part: `before` is the width of the fields
  // ahead of it, per signal.
  std::string SignalField(std::size_t before, std::size_t width, std::size_t signal) const {
    return Field(256 + before * Signals, width, signal);
  }

  explicit EdfFile(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 256) throw std::runtime_error("no EDF header");
    Header.assign(bytes.begin(), bytes.begin() + 256);
    Signals = std::stoul(Field(252, 4));
    Header.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(256 * (Signals + 1)));
    Records = std::stoull(Field(236, 8));
    std::size_t recordBytes = 0;
    for (std::size_t s = 0; s < Signals; ++s) {
      Samples.push_back(std::stoul(SignalField(216, 8, s)));
      recordBytes += Samples.back() * 2;
    }
    if (bytes.size() != Header.size() + Records * recordBytes) throw std::runtime_error("EDF size");
    Data.resize(Signals - 1);
    std::size_t at = Header.size();
    const auto sample = [&](std::size_t i) {
      return static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
    };
    for (std::uint64_t r = 0; r < Records; ++r) {
      for (std::size_t s = 0; s + 1 < Signals; ++s) {
        for (std::size_t i = 0; i < Samples[s]; ++i, at += 2) Data[s].push_back(sample(at));
      }
      const std::string_view signal(reinterpret_cast<const char*>(bytes.data() + at), Samples.back() * 2);
      at += Samples.back() * 2;
      Annotations.push_back(TalsOf(signal));
    }
  }

  static std::vector<Tal> TalsOf(std::string_view signal) {
    std::vector<Tal> tals;
    while (!signal.empty() && signal.front() != '\0') {
      const std::size_t end = signal.find(std::string_view("\x14\0", 2));
      if (end == std::string_view::npos) throw std::runtime_error("a TAL without its end");
      std::string_view tal = signal.substr(0, end);
      signal.remove_prefix(end + 2);
      Tal parsed;
      const std::size_t first = tal.find('\x14');
      const std::string_view time = tal.substr(0, first);
      const std::size_t split = time.find('\x15');
      parsed.Onset = std::string(time.substr(0, split));
      if (split != std::string_view::npos) parsed.Duration = std::string(time.substr(split + 1));
      tal.remove_prefix(first + 1);
      for (std::size_t next; (next = tal.find('\x14')) != std::string_view::npos; tal.remove_prefix(next + 1)) {
        parsed.Texts.emplace_back(tal.substr(0, next));
      }
      parsed.Texts.emplace_back(tal);
      tals.push_back(parsed);
    }
    return tals;
  }
};

}  // namespace edf_testing
