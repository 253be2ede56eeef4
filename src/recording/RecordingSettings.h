#pragma once

#include <cstdint>
#include <optional>

#include "format/Calibration.h"
#include "format/LogFileName.h"
#include "recording/RunRecord.h"

namespace recording {

// What a reader takes for a recording's start, rate and range: its run
// record's, when the record beside the file is in use, else what the
// file's name gives (each part only where the name holds it).
struct RecordingSettings {
  // The local time of the machine that recorded: to the microsecond from
  // a record, to the second from a name.
  std::optional<format::LocalTime> Start;
  // Words per second over all channels.
  std::optional<double> Rate;
  // The range's position (format::Calibration::ForRange).
  std::optional<std::uint32_t> Range;
  bool FromRecord = false;

  std::optional<format::Calibration> Calibration() const {
    return Range ? format::Calibration::ForRange(*Range) : std::nullopt;
  }
};

RecordingSettings SettingsOf(const format::LogFileName& name, const RunRecord& record);

}  // namespace recording
