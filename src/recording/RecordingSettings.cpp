#include "recording/RecordingSettings.h"

namespace recording {

RecordingSettings SettingsOf(const format::LogFileName& name, const RunRecord& record) {
  RecordingSettings settings;
  if (!record.Usable || !record.Start) {
    settings.Start = name.Start;
    settings.Rate = name.Rate;
    settings.Range = name.Range;
    return settings;
  }
  const RunStart& start = *record.Start;
  // The local clock's reading, as the name's time is: the offset beside it
  // is the record's to tell.
  settings.Start = format::LocalTime::FromMicroseconds(start.LocalStart.LocalMicroseconds);
  settings.Rate = start.WordRate;
  settings.Range = start.RangeIndex;
  settings.FromRecord = true;
  return settings;
}

}  // namespace recording
