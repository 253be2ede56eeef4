#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logging/RecordClock.h"
#include "logging/RunProgress.h"
#include "platform/Process.h"

namespace logging {

// What the window knows of a run at Go, for the record's start line.
struct TRecordSettings {
  std::string Program = "logger";
  std::string Version;
  std::int64_t BoardIndex = 0;
  std::string BoardName;
  std::uint32_t RangeIndex = 0;
  std::string Range;
  double FullScaleVolts = 0;
  bool Differential = false;
  std::uint32_t ChannelsTyped = 0;
  std::uint32_t ScanChannels = 0;
  std::string RateTyped;
  double WordRate = 0;
  std::uint8_t Format = 0;
  std::uint32_t BufferBytes = 0;
};

// How a run's writer ended, for the record's end line.
struct TRecordEnd {
  std::string How;
  TRunProgress Final;
  bool Durable = false;
};

// `text` ending with a full stop, as a system's reason may not: the
// record's own run-log lines add a sentence after one.
std::string AsSentence(std::string text);

// The record's lines (docs/run-record.md), each stamped `at` on `clock`.
std::string StartLine(const RecordClock::Stamp& at, const TRecordSettings& settings, std::string_view logFile,
                      const platform::WallClockReading& localStart);
std::string TextLine(const RecordClock::Stamp& at, std::string_view event, std::string_view text,
                     std::string_view cause = {});
std::string ProgressLine(const RecordClock& clock, const RecordClock::Stamp& at, const TRunProgress& progress,
                         std::size_t maxBacklog);
std::string ClockLine(const RecordClock::Stamp& at, const platform::WallClockReading& wall, std::int64_t offsetMicros);
std::string EndLine(const RecordClock::Stamp& at, const TRecordEnd& end, const platform::WallClockReading& wall);

}  // namespace logging
