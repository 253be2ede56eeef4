#include "logging/DiskFigures.h"

#include <algorithm>

#include "logging/Notifications.h"

namespace logging {

TDiskFigures FiguresOf(const TUnwritten& writer, const TSyncThread::State& file, TUnwritten::Clock::time_point now) {
  using Clock = TUnwritten::Clock;
  TDiskFigures figures;
  const bool fileBehind = file.Appended > file.Durable;
  const std::size_t unwritten = writer.Queued + writer.InHand;

  // Buffers are written in the order they came, so the file's oldest byte
  // not yet durable is the oldest of all; the others count where it has none.
  Clock::time_point oldest = now;
  if (fileBehind) oldest = std::min(oldest, file.OldestArrived);
  if (file.Writing) oldest = std::min(oldest, file.WriteArrived);
  if (unwritten > 0) oldest = std::min(oldest, writer.OldestArrived);
  figures.Exposure = now - oldest;

  if (fileBehind) figures.DiskLag = now - file.OldestAppended;
  if (file.Writing) figures.DiskLag = std::max(figures.DiskLag, now - file.WriteBegan);
  if (file.Writing) figures.Hold = now - file.WriteBegan;
  if (file.Syncing) figures.Hold = std::max(figures.Hold, now - file.SyncBegan);

  figures.BuffersToWrite = unwritten + (file.Writing ? 1 : 0);
  const std::uint64_t toConvert =
      writer.ConvertedSampleBytes == 0
          ? writer.SampleBytes
          : static_cast<std::uint64_t>(static_cast<double>(writer.SampleBytes) *
                                       static_cast<double>(writer.ConvertedFileBytes) /
                                       static_cast<double>(writer.ConvertedSampleBytes));
  figures.NotDurableBytes = (file.Appended - file.Durable) + (file.Writing ? file.WriteBytes : 0) + toConvert;

  // A buffer's worth of the run: the time between buffers so far (at least
  // the time since the file was opened while none has come yet).
  const Clock::duration pace =
      writer.Received == 0 ? now - writer.Opened
                           : (writer.LastArrived - writer.Opened) / static_cast<Clock::rep>(writer.Received);
  const std::size_t room = writer.Queued < kHaltBacklog ? kHaltBacklog - writer.Queued : 0;
  figures.ExposureByTheHalt = figures.Exposure + pace * static_cast<Clock::rep>(room);
  return figures;
}

}  // namespace logging
