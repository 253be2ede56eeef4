#include "logging/DiskLines.h"

#include <cstdint>

#include "logging/Notifications.h"

namespace logging {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kTenthNs = 100'000'000;

std::string TenthsText(std::uint64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// "3.1 s": to the nearest tenth.
std::string Seconds(Clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return TenthsText(static_cast<std::uint64_t>(ns < 0 ? 0 : (ns + kTenthNs / 2) / kTenthNs)) + " s";
}

// "2.1 s": a tenth up, for what a cut would take.
std::string SecondsUp(Clock::duration d) { return TenthsText(TenthsUp(d)) + " s"; }

// "12.3 MB": a tenth up, for what is at risk.
std::string MegabytesUp(std::uint64_t bytes) { return TenthsText((bytes + 99'999) / 100'000) + " MB"; }

std::string Buffers(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " buffer" : " buffers");
}

std::string NotOnTheDisk(const TDiskFigures& figures) {
  std::string text = MegabytesUp(figures.NotDurableBytes) + " of the log file is not on the disk yet";
  if (figures.BuffersToWrite > 0) text += " (" + Buffers(figures.BuffersToWrite) + " still to write)";
  return text;
}

// What the disk is doing: the sync and the write in progress and how long
// they have taken, and how long the last sync took.
std::string Activity(const TSyncThread::State& file, Clock::time_point now) {
  std::string text;
  if (file.Syncing) {
    text = "the sync in progress has taken " + Seconds(now - file.SyncBegan) + " so far";
    if (file.Writing) text += " and the write in progress " + Seconds(now - file.WriteBegan);
  } else if (file.Writing) {
    text = "the write in progress has taken " + Seconds(now - file.WriteBegan) + " so far";
  }
  if (file.LastSyncTook) {
    const std::string last = Seconds(*file.LastSyncTook);
    if (text.empty()) text = "the last sync took " + last;
    else text += (file.Syncing && !file.Writing ? " (the last one took " : " (the last sync took ") + last + ")";
  }
  return text.empty() ? text : ", and " + text;
}

}  // namespace

std::uint64_t TenthsUp(Clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return static_cast<std::uint64_t>(ns <= 0 ? 0 : (ns + kTenthNs - 1) / kTenthNs);
}

std::string SlowDiskLine(const TDiskFigures& figures, const TSyncThread::State& file, Clock::time_point now) {
  return "The disk is not keeping up: " + NotOnTheDisk(figures) + Activity(file, now) +
         ". Until the disk catches up, a power cut would take up to " + SecondsUp(figures.ExposureByTheHalt) +
         " of the run: " + SecondsUp(figures.Exposure) + " now, more as the backlog grows toward the halt at " +
         std::to_string(kHaltBacklog) + " buffers.";
}

std::string EndWaitLine(const TDiskFigures& figures, const TSyncThread::State& file, Clock::time_point now) {
  return "Ending the run waits for the disk: " + NotOnTheDisk(figures) + Activity(file, now) +
         ". Closing the window ends the wait once every buffer is written; what the disk does not have by then "
         "may be lost if the power fails.";
}

std::string EndWaitLabel(const TDiskFigures& figures) {
  std::string text = "Waiting for the disk: " + MegabytesUp(figures.NotDurableBytes);
  if (figures.BuffersToWrite > 0) text += ", " + Buffers(figures.BuffersToWrite);
  const auto held = std::chrono::duration_cast<std::chrono::seconds>(figures.Hold).count();
  if (held > 0) text += ", " + std::to_string(held) + " s";
  return text;
}

std::string ClosingWaitsLine(const TDiskFigures& figures, const TSyncThread::State& file, Clock::time_point now) {
  std::string text = "Closing still waits for " + Buffers(figures.BuffersToWrite) + " to be written to the system";
  if (file.Writing) text += " (the write in progress has taken " + Seconds(now - file.WriteBegan) + " so far)";
  return text + ", but no longer for the disk to make them durable.";
}

std::string EndWaitEndedLine(TSyncThread::End end, Clock::duration waited, std::uint64_t notDurable) {
  const std::string after = " after " + Seconds(waited);
  if (end == TSyncThread::End::Failed) return "The wait for the disk ended" + after + ".";
  if (notDurable == 0) return "The wait for the disk ended" + after + ": the whole log file is on the disk.";
  return "The wait for the disk was given up" + after + ": " + MegabytesUp(notDurable) +
         " may be lost if the power fails before the system writes it.";
}

}  // namespace logging
