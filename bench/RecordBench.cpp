// The run record's figures (docs/performance.md, "The run record"):
//
//   record_bench cost FORMAT with|without [BUFFERS] [WORDS_PER_SECOND]
//       the log writer alone writes BUFFERS (default 1000) buffers handed
//       over at WORDS_PER_SECOND (default 1,000,000) in FORMAT (raw, single,
//       all, clear), with a run record beside its file or without; run
//       under callgrind by scripts/measure-record-cost, which counts the
//       writer thread's instructions per buffer both ways;
//   record_bench rate [SECONDS]   Raw at 1,000,000 words/s for SECONDS
//       (default 60) through the whole program path, once on the simulated
//       board's own clock (the host's) and once with it 200 ppm fast: the
//       word rate measured from each run's record, in ppm of the nominal
//       rate with its uncertainty;
//   record_bench size [SECONDS]   Raw at 10,000,000 and at 100 words/s for
//       SECONDS (default 60): the record's bytes, and an hour's (all of it
//       scaled up, and the progress lines alone scaled up, the others once).
//
// Files are written in a scratch folder under the current directory and
// removed after each run (at 10,000,000 words/s Raw is 40 MB/s of log file).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CommandsRun.h"
#include "WriterFeed.h"
#include "format/LogFormat.h"
#include "platform/Env.h"
#include "recording/RateEstimate.h"
#include "recording/RunRecord.h"
#include "sim/SimControl.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr std::intptr_t kHalt = 256;

// The log file of the run just made in the current directory, and its record.
struct RunFiles {
  std::string LogPath;
  recording::RunRecord Record;
  std::uint64_t RecordBytes = 0;
};

std::optional<RunFiles> ReadRunFiles() {
  const std::vector<fs::path> logs = testing_support::ScratchDirectory::Files();
  if (logs.size() != 1) return std::nullopt;
  RunFiles files;
  files.LogPath = fs::absolute(logs[0]).string();
  files.Record = recording::ReadRunRecord(platform::DefaultEnv(), files.LogPath);
  if (!files.Record.Found) return std::nullopt;
  files.RecordBytes = files.Record.BytesRead + files.Record.BytesLeft;
  return files;
}

// Whatever made a run's figures doubtful, said under its row.
bool Sound(const bench::CommandsRunResult& run, const std::optional<RunFiles>& files) {
  bool sound = true;
  if (!run.Held) {
    std::printf("    halted: the backlog reached %ld buffers\n", static_cast<long>(run.MaxDepth));
    sound = false;
  }
  if (!files || !files->Record.Usable) {
    std::printf("    no usable run record\n");
    return false;
  }
  for (const recording::RecordProblem& problem : files->Record.Problems) {
    std::printf("    record: %s\n", problem.Text.c_str());
    sound = false;
  }
  if (!files->Record.End) {
    std::printf("    record: no end line\n");
    sound = false;
  }
  return sound;
}

int Cost(int argc, char** argv) {
  const std::optional<std::uint8_t> form = argc > 2 ? bench::FormatNamed(argv[2]) : std::nullopt;
  const std::string with = argc > 3 ? argv[3] : "";
  const int buffers = argc > 4 ? std::stoi(argv[4]) : 1000;
  const double rate = argc > 5 ? std::stod(argv[5]) : 1e6;
  if (!form || (with != "with" && with != "without") || buffers <= 0 || !(rate > 0)) {
    std::fprintf(stderr, "usage: record_bench cost raw|single|all|clear with|without [BUFFERS] [WORDS_PER_SECOND]\n");
    return 2;
  }
  bench::FeedWriter(*form, with == "with", buffers, rate);
  // What the record told meanwhile, so that a count shows it was at work.
  const std::optional<RunFiles> files = ReadRunFiles();
  std::printf(
      "%d buffers at %.4g words/s, %s\n", buffers, rate,
      files ? (std::to_string(files->Record.Progress.size()) + " progress lines in the record").c_str() : "no record");
  return 0;
}

int Rate(double seconds) {
  constexpr double kRate = 1'000'000;
  struct Case {
    const char* Name;
    double ErrorPpm;   // the board's clock, as set
    double Tolerance;  // ppm either side of it
  };
  constexpr Case kCases[] = {{"the host's", 0, 50}, {"200 ppm fast", 200, 30}};
  std::printf(
      "The board's word rate measured from the run record's progress lines,\n"
      "Raw at %.0f words/s for %.0f s (ppm of the nominal rate, with its standard error)\n",
      kRate, seconds);
  std::printf("%-14s %20s %8s %9s %12s\n", "board clock", "measured ppm", "points", "seconds", "expected");
  bool allPass = true;
  for (const Case& c : kCases) {
    const bench::CommandsRunResult run =
        bench::RunThroughCommands(format::lfRaw, kRate, seconds, kHalt, platform::DefaultEnv(), [&c] {
          if (c.ErrorPpm != 0) sim::SetClockErrorPpm(0, c.ErrorPpm);
        });
    const std::optional<RunFiles> files = ReadRunFiles();
    const std::optional<recording::MeasuredRate> rate =
        files && files->Record.Start ? recording::MeasureRate(files->Record.Progress, files->Record.Start->WordRate)
                                     : std::nullopt;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.0f \u00B1 %.0f", c.ErrorPpm, c.Tolerance);
    bool pass = false;
    if (rate) {
      pass = std::fabs(rate->Ppm - c.ErrorPpm) <= c.Tolerance;
      char measured[48];
      std::snprintf(measured, sizeof measured, "%+.1f \u00B1 %.1f", rate->Ppm, rate->PpmUncertainty);
      std::printf("%-14s %21s %8zu %9.1f %13s  %s\n", c.Name, measured, rate->Points, rate->Seconds, expected,
                  pass ? "PASS" : "FAIL");
    } else {
      std::printf("%-14s %20s %8s %9s %13s  FAIL\n", c.Name, "too short to measure", "", "", expected);
    }
    pass = Sound(run, files) && pass;
    allPass = allPass && pass;
    bench::RemoveFiles();
    std::fflush(stdout);
  }
  return allPass ? 0 : 1;
}

// The bytes of the record's progress lines, the only ones that come again
// and again for as long as the run lasts.
std::uint64_t ProgressBytes(const std::string& recordPath) {
  std::ifstream in(recordPath, std::ios::binary);
  std::uint64_t bytes = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("{\"event\":\"progress\"")) bytes += line.size() + 1;
  }
  return bytes;
}

int Size(double seconds) {
  constexpr double kRates[] = {10'000'000, 100};
  constexpr double kBoundPerHour = 1'000'000;
  const double perHour = 3600 / seconds;
  std::printf(
      "The run record's size, Raw for %.0f s, and an hour's: all of it x %.4g (\"all\"), or the\n"
      "other lines once and the progress lines x %.4g (\"progress\")\n",
      seconds, perHour, perHour);
  std::printf("%-10s %8s %15s %12s %11s %15s\n", "words/s", "bytes", "progress lines", "their bytes", "hour, all",
              "hour, progress");
  bool allPass = true;
  for (const double rate : kRates) {
    const bench::CommandsRunResult run =
        bench::RunThroughCommands(format::lfRaw, rate, seconds, kHalt, platform::DefaultEnv());
    const std::optional<RunFiles> files = ReadRunFiles();
    bool pass = Sound(run, files);
    if (files) {
      const auto bytes = static_cast<double>(files->RecordBytes);
      const auto progress = static_cast<double>(ProgressBytes(recording::RecordPathOf(files->LogPath)));
      const double hour = bytes - progress + progress * perHour;
      pass = pass && hour < kBoundPerHour;
      std::printf("%-10.0f %8.0f %15zu %12.0f %11.0f %15.0f  %s\n", rate, bytes, files->Record.Progress.size(),
                  progress, bytes * perHour, hour, pass ? "PASS" : "FAIL");
    }
    allPass = allPass && pass;
    bench::RemoveFiles();
    std::fflush(stdout);
  }
  return allPass ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "cost" && mode != "rate" && mode != "size") {
    std::fprintf(stderr,
                 "usage: record_bench cost raw|single|all|clear with|without [BUFFERS] | rate [SECONDS] | "
                 "size [SECONDS]\n");
    return 2;
  }
  const testing_support::ScratchDirectory scratch(fs::current_path());
  if (mode == "cost") return Cost(argc, argv);
  const double seconds = argc > 2 ? std::stod(argv[2]) : 60.0;
  return mode == "rate" ? Rate(seconds) : Size(seconds);
}
