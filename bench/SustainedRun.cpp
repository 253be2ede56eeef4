// Long runs of the whole program path (the Go and Stop commands, the
// transfer thread, the writer) on the simulated board, paced, to a file in
// the current directory:
//
//   sustained_bench max-rate [SECONDS]   per format, the highest paced rate
//       held for SECONDS (default 10) with the writer's backlog under 16
//       buffers, beside the highest a plain paced writer holds under the
//       same rule and the throughput that formatting plus a plain write of
//       the same bytes for the same time reach;
//   sustained_bench sync-cost [SECONDS] [FORMAT]   per format (or the one named), the highest paced
//       rate held for SECONDS with the writer's sync policy and without it
//       (syncs taken away), in one run; then the peak backlog of a Raw run at
//       10,000,000 words/s both ways, and the disk's own bandwidth: the same
//       bytes written plainly and synced once at the end;
//   sustained_bench soak [SECONDS] [FORMAT] [RATE]   one run (default 600 s
//       of Clear All at 300000 words/s): peak memory, buffers, words/s, the
//       run log; with Raw the file is checked for lost, repeated or
//       reordered buffers.
//
// Files are written in a scratch folder under the current directory and
// removed after each run.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PacedPlainWriter.h"
#include "CommandsRun.h"
#include "StallProbe.h"
#include "UnsyncedEnv.h"
#include "logging/FormatBuffer.h"
#include "format/LogFormat.h"
#include "platform/Env.h"
#include "sim/SimControl.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using bench::CommandsRunResult;
using bench::FormatNamed;
using bench::RemoveFiles;
using bench::RunThroughCommands;
using Clock = std::chrono::steady_clock;

constexpr std::intptr_t kBacklogLimit = 16;
constexpr std::intptr_t kHalt = 256;
constexpr std::uint64_t kMarkerSpacing = 100000;  // Raw soak: an invalid word every so many

struct Format {
  std::uint8_t Code;
  const char* Name;
};
constexpr Format kFormats[] = {{format::lfRaw, "Raw"},
                               {format::lfSingleSample, "Single Sample"},
                               {format::lfAllChannels, "All Channels"},
                               {format::lfClearAll, "Clear All"}};

std::uint64_t PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6));
  }
  return 0;
}

// Words per second FormatBuffer converts on the realistic buffer.
double FormatRate(std::uint8_t format) {
  logging::FormatState state;
  std::uint64_t words = 0;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(1)) {
    (void)logging::FormatBuffer(state, format, bench::RealisticBuffer());
    words += bench::kBufferWords;
  }
  return static_cast<double>(words) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Words per second a plain write of the format's output (one write per
// buffer) reaches for `seconds` in the current directory.
double PlainWriteRate(std::uint8_t format, double seconds) {
  logging::FormatState state;
  const auto block = logging::FormatBuffer(state, format, bench::RealisticBuffer());
  const std::vector<std::uint8_t> bytes(block.begin(), block.end());
  std::uint64_t words = 0;
  {
    const auto file = platform::DefaultEnv().CreateNew("plain write");
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      file->Append(bytes);
      words += bench::kBufferWords;
    }
    file->Close();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    RemoveFiles();
    return static_cast<double>(words) / elapsed;
  }
}

// The highest rate `holds` accepts, bisected geometrically between the
// highest rate that held and the lowest that did not, from `ceiling` down.
double HighestHeld(double ceiling, const std::function<bool(double)>& holds) {
  double held = 0;
  double low = ceiling / 80;
  double high = ceiling;
  for (int step = 0; step < 8; ++step) {
    const double rate = std::sqrt(low * high);
    if (holds(rate)) {
      held = rate;
      low = rate;
    } else {
      high = rate;
    }
  }
  return held;
}

// How long a backlog of `buffers` buffers lasts at `rate`, in milliseconds.
double WindowMs(double rate, std::intptr_t buffers) {
  return 1000.0 * static_cast<double>(buffers) * static_cast<double>(bench::kBufferWords) / rate;
}

// Whether a rate holds, over up to three runs: a run that fell behind while
// the machine stalled a ready thread for longer than the backlog limit lasts
// is run again; one that fell behind without such a stall settles it.
class Attempts {
 public:
  bool Holds(double rate, const std::function<bool()>& run) {
    constexpr int kRuns = 3;
    const double window = WindowMs(rate, kBacklogLimit);
    for (int n = 0; n < kRuns; ++n) {
      bench::StallProbe probe;
      const bool held = run();
      const double stall = probe.Stop();
      RemoveFiles();
      if (held) return true;
      if (FailedRate == 0 || rate < FailedRate) {
        FailedRate = rate;
        FailedStall = stall;
      }
      if (stall < window) return false;
    }
    return false;
  }
  // The lowest rate that did not hold and the stall in its last run.
  double FailedRate = 0;
  double FailedStall = 0;
};

// The rate formatting plus a plain write of the format's output reach
// together; 0 for formatRate when nothing is formatted (Raw).
double ThroughputBound(double formatRate, std::uint8_t format, double seconds) {
  const double writeRate = PlainWriteRate(format, seconds);
  return 1.0 / ((formatRate > 0 ? 1.0 / formatRate : 0.0) + 1.0 / writeRate);
}

// The highest rate that `run` holds, searched up from a little above `bound`.
double HighestHeldBy(Attempts& attempts, double bound, const std::function<bool(double)>& run) {
  return HighestHeld(1.25 * bound, [&](double rate) { return attempts.Holds(rate, [&] { return run(rate); }); });
}

int MaxRate(double seconds) {
  std::printf("Highest paced rate held for %.0f s with the backlog under %ld buffers, by the logger and by\n"
              "a plain paced writer (pacer thread, writer thread, format, one write per buffer) on the same disk\n",
              seconds, static_cast<long>(kBacklogLimit));
  std::printf("%-14s %11s %11s %11s %11s %8s %8s  %s\n", "format", "held w/s", "plain held", "bound w/s", "format w/s",
              "vs plain", "vs bound", "first failure: stall/window ms");
  bool allPass = true;
  for (const Format& f : kFormats) {
    const double formatRate = f.Code == format::lfRaw ? 0.0 : FormatRate(f.Code);
    const double bound = ThroughputBound(formatRate, f.Code, seconds);
    Attempts logger;
    const double held = HighestHeldBy(logger, bound, [&](double rate) {
      return RunThroughCommands(f.Code, rate, seconds, kBacklogLimit, platform::DefaultEnv()).Held;
    });
    Attempts plain;
    const double plainHeld = HighestHeldBy(plain, bound, [&](double rate) {
      return bench::RunPacedPlainWriter(f.Code, rate, seconds, kBacklogLimit).Held;
    });
    const bool pass = held >= 0.70 * plainHeld;
    allPass = allPass && pass;
    std::printf("%-14s %11.4g %11.4g %11.4g %11.4g %8.2f %8.2f  %.1f/%.1f  %s\n", f.Name, held, plainHeld, bound,
                formatRate, held / plainHeld, held / bound, logger.FailedStall,
                logger.FailedRate > 0 ? WindowMs(logger.FailedRate, kBacklogLimit) : 0.0, pass ? "PASS" : "FAIL");
    std::fflush(stdout);
  }
  return allPass ? 0 : 1;
}

// Seconds to write `bytes` bytes of Raw buffers and sync them once at the
// end: the disk's own bandwidth, as a plain copy with a final data sync
// measures it.
double PlainWriteAndSyncSeconds(std::uint64_t bytes) {
  const auto buffer = bench::RealisticBuffer();
  const auto start = Clock::now();
  {
    const auto file = platform::DefaultEnv().CreateNew("plain synced write");
    for (std::uint64_t done = 0; done < bytes; done += buffer.size()) file->Append(buffer);
    file->Sync();
    file->Close();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  RemoveFiles();
  return seconds;
}

int SyncCost(double seconds, const std::string& only) {
  bench::UnsyncedEnv noSyncs;
  std::printf("Highest paced rate held for %.0f s with the backlog under %ld buffers, with the sync policy and\n"
              "without it (no sync, no early writeback), in one run\n",
              seconds, static_cast<long>(kBacklogLimit));
  std::printf("%-14s %12s %12s %8s\n", "format", "synced w/s", "unsynced w/s", "ratio");
  bool allPass = true;
  for (const Format& f : kFormats) {
    if (!only.empty() && FormatNamed(only) != f.Code) continue;
    const double bound = ThroughputBound(f.Code == format::lfRaw ? 0.0 : FormatRate(f.Code), f.Code, seconds);
    Attempts synced;
    const double held = HighestHeldBy(synced, bound, [&](double rate) {
      return RunThroughCommands(f.Code, rate, seconds, kBacklogLimit, platform::DefaultEnv()).Held;
    });
    Attempts unsynced;
    const double heldUnsynced = HighestHeldBy(unsynced, bound, [&](double rate) {
      return RunThroughCommands(f.Code, rate, seconds, kBacklogLimit, noSyncs).Held;
    });
    const bool pass = held >= 0.95 * heldUnsynced;
    allPass = allPass && pass;
    std::printf("%-14s %12.4g %12.4g %8.3f  %s\n", f.Name, held, heldUnsynced, held / heldUnsynced,
                pass ? "PASS" : "FAIL");
    std::fflush(stdout);
  }

  constexpr double kRawRate = 10'000'000;
  std::printf("\nRaw at %.0f words/s (%.0f MB/s) for %.0f s, halted at a backlog of %ld buffers\n", kRawRate,
              kRawRate * 4 / 1e6, seconds, static_cast<long>(kHalt));
  std::printf("%-10s %12s %10s %12s\n", "policy", "peak backlog", "words/s", "held");
  CommandsRunResult withPolicy = RunThroughCommands(format::lfRaw, kRawRate, seconds, kHalt, platform::DefaultEnv());
  RemoveFiles();
  const CommandsRunResult withoutPolicy = RunThroughCommands(format::lfRaw, kRawRate, seconds, kHalt, noSyncs);
  RemoveFiles();
  const std::pair<const char*, const CommandsRunResult*> rows[] = {{"synced", &withPolicy},
                                                               {"unsynced", &withoutPolicy}};
  for (const auto& [name, r] : rows) {
    std::printf("%-10s %12ld %10.4g %12s\n", name, static_cast<long>(r->MaxDepth),
                static_cast<double>(r->Words) / r->Seconds, r->Held ? "yes" : "NO");
  }
  const auto bytes = static_cast<std::uint64_t>(withPolicy.Words) * 4;
  const double plainSeconds = PlainWriteAndSyncSeconds(bytes);
  std::printf("\nThe same %.0f MB written plainly and synced once at the end: %.2f s, %.0f MB/s (the disk's own\n"
              "bandwidth; the run needs %.0f MB/s)\n",
              static_cast<double>(bytes) / 1e6, plainSeconds, static_cast<double>(bytes) / 1e6 / plainSeconds,
              kRawRate * 4 / 1e6);
  allPass = allPass && withPolicy.Held;
  return allPass ? 0 : 1;
}

// Reads the Raw file back in pieces: the board's words must run on without
// a gap, repeat or reordering; the markers carry their own positions.
bool RawIsContinuous(std::uint64_t& words) {
  // The log file, not the run record beside it.
  const std::vector<fs::path> logs = testing_support::ScratchDirectory::Files();
  if (logs.size() != 1) return false;
  std::ifstream in(logs[0], std::ios::binary);
  std::vector<std::uint32_t> chunk(1 << 20);
  words = 0;
  while (in) {
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size() * 4));
    const auto got = static_cast<std::size_t>(in.gcount()) / 4;
    for (std::size_t i = 0; i < got; ++i, ++words) {
      const bool marker = words % kMarkerSpacing == 0;
      if ((chunk[i] >> 31) != (marker ? 1u : 0u)) return false;
      if (marker && (chunk[i] & 0x7FFFFFFFu) != words / kMarkerSpacing) return false;
      if (!marker && ((chunk[i] >> 20) & 7) != words % 8) return false;
    }
  }
  return true;
}

int Soak(double seconds, std::uint8_t format, double rate) {
  // The most a run writes: its longest lines, every word.
  constexpr double kBytesPerWord[] = {0, 4, 31, 30, 91};
  const double needed = rate * seconds * kBytesPerWord[format];
  const double available = static_cast<double>(fs::space(".").available);
  if (needed > 0.9 * available) {
    std::fprintf(stderr, "soak: the run may write %.3g bytes, but only %.3g are free here\n", needed, available);
    return 1;
  }
  bench::StallProbe probe;
  const CommandsRunResult r = RunThroughCommands(format, rate, seconds, kHalt, platform::DefaultEnv(), [&] {
    if (format != format::lfRaw) return;
    // Markers at fixed stream positions, enough for the whole run.
    const auto markers = static_cast<std::uint64_t>(rate * seconds * 1.1) / kMarkerSpacing + 1;
    for (std::uint64_t k = 0; k < markers; ++k) {
      sim::InjectInvalidWord(k * kMarkerSpacing, 0x80000000u | static_cast<std::uint32_t>(k));
    }
  });
  const double stall = probe.Stop();
  const std::uint64_t buffers = r.Words / bench::kBufferWords;
  const char* name = "?";
  for (const Format& f : kFormats) {
    if (f.Code == format) name = f.Name;
  }
  std::printf("soak: %s at %.4g words/s for %.0f s\n", name, rate, r.Seconds);
  std::printf("  buffers %llu, words %llu, %.4g words/s, largest backlog %ld, peak RSS %llu KiB\n",
              static_cast<unsigned long long>(buffers), static_cast<unsigned long long>(r.Words),
              static_cast<double>(r.Words) / r.Seconds, static_cast<long>(r.MaxDepth),
              static_cast<unsigned long long>(PeakRssKiB()));
  // A stall of the whole machine (a host pausing it) lets the paced board
  // owe that long's buffers at once.
  std::printf("  longest stall of a ready thread %.1f ms (the backlog limit lasts %.0f ms at this rate)\n", stall,
              WindowMs(rate, kHalt));
  bool ok = r.MaxDepth < kHalt;
  const std::vector<std::string> expected = {"DMADataSize = 7800", "Start/Stop = 3FCEE/0FCEE",
                                             "Worker thread exiting with 995."};
  if (r.Log != expected) {
    ok = false;
    std::printf("  unexpected run log:\n");
    for (const std::string& line : r.Log) std::printf("    %s\n", line.c_str());
  }
  if (format == format::lfRaw) {
    std::uint64_t words = 0;
    const bool continuous = RawIsContinuous(words);
    std::printf("  Raw file: %llu words, %s\n", static_cast<unsigned long long>(words),
                continuous ? "continuous" : "NOT CONTINUOUS");
    ok = ok && continuous;
  }
  RemoveFiles();
  std::printf("  %s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || (args[0] != "max-rate" && args[0] != "sync-cost" && args[0] != "soak")) {
    std::fprintf(stderr,
                 "usage: sustained_bench max-rate [SECONDS] | sync-cost [SECONDS] [FORMAT] | soak [SECONDS] "
                 "[raw|single|all|clear] [RATE]\n");
    return 2;
  }
  const testing_support::ScratchDirectory scratch(fs::current_path());
  if (args[0] == "max-rate") return MaxRate(args.size() > 1 ? std::stod(args[1]) : 10.0);
  if (args[0] == "sync-cost") {
    return SyncCost(args.size() > 1 ? std::stod(args[1]) : 10.0, args.size() > 2 ? args[2] : "");
  }
  return Soak(args.size() > 1 ? std::stod(args[1]) : 600.0,
              FormatNamed(args.size() > 2 ? args[2] : "clear").value_or(format::lfClearAll),
              args.size() > 3 ? std::stod(args[3]) : 300000.0);
}
