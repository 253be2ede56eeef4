// How fast the log formats are written, next to what they must beat: the
// plain snprintf formatter and a memcpy of as many bytes as the fast
// formatter writes. The targets are ratios, so they are taken from medians
// measured in the same run and checked in a table printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SnprintfFormatter.h"
#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "logging/LogFormat.h"

namespace {

// One buffer as the writer gets it from the board.
constexpr std::size_t kBufferBytes = 30720;
constexpr std::size_t kWords = kBufferBytes / 4;
constexpr std::int64_t kWordsPerBuffer = static_cast<std::int64_t>(kWords);

// 8-channel scans in channel order at a constant gain; each channel a sine
// of its own amplitude and period plus noise, so the counts cover the whole
// int16 range with realistic digit counts. About 1% of words are flagged
// invalid.
std::vector<std::uint8_t> RealisticBuffer() {
  constexpr double kAmplitude[8] = {32000, 20000, 9000, 2500, 30000, 600, 14000, 60};
  constexpr double kPeriod[8] = {960, 250, 61, 1200, 37, 400, 150, 90};
  constexpr std::uint32_t kGain = 3;
  std::mt19937 rng(20240611);
  std::normal_distribution<double> noise(0.0, 150.0);
  std::uniform_int_distribution<int> percent(0, 99);

  std::vector<std::uint8_t> bytes(kBufferBytes);
  for (std::size_t i = 0; i < kWords; ++i) {
    const std::size_t channel = i % 8;
    const double scan = static_cast<double>(i / 8);
    const double phase = 2 * std::numbers::pi * scan / kPeriod[channel];
    const double value = kAmplitude[channel] * std::sin(phase) + noise(rng);
    const auto counts = static_cast<std::int32_t>(std::clamp(std::lround(value), -32768L, 32767L));
    std::uint32_t word = static_cast<std::uint32_t>(channel) << 20 | kGain << 16 |
                         (static_cast<std::uint32_t>(counts) & 0xFFFFu);
    if (percent(rng) == 0) word |= 0x80000000u;
    for (std::size_t b = 0; b < 4; ++b) {
      bytes[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
  }
  return bytes;
}

const std::vector<std::uint8_t>& Buffer() {
  static const std::vector<std::uint8_t> buffer = RealisticBuffer();
  return buffer;
}

// What the fast formatter writes for Buffer() at the start of a run.
std::vector<std::uint8_t> FastOutput(std::uint8_t logFormat) {
  logging::FormatState state;
  const auto out = logging::FormatBuffer(state, logFormat, Buffer());
  return {out.begin(), out.end()};
}

void SetRates(benchmark::State& state, std::int64_t outputBytes) {
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(kWordsPerBuffer * state.iterations()),
                         benchmark::Counter::kIsRate);
  state.SetBytesProcessed(outputBytes);
}

// Reuses one FormatState throughout, as the writer does for a run; line
// numbers keep growing across iterations, which is what a long run sees.
void BM_Fast(benchmark::State& state, std::uint8_t logFormat) {
  const std::vector<std::uint8_t>& buffer = Buffer();
  logging::FormatState formatState;
  std::int64_t outputBytes = 0;
  for (auto _ : state) {
    std::span<const std::uint8_t> out = logging::FormatBuffer(formatState, logFormat, buffer);
    benchmark::DoNotOptimize(out);
    outputBytes += static_cast<std::int64_t>(out.size());
  }
  SetRates(state, outputBytes);
}

void BM_Snprintf(benchmark::State& state, std::uint8_t logFormat) {
  const std::vector<std::uint8_t>& buffer = Buffer();
  bench::SnprintfFormatter formatter(logFormat);
  std::int64_t outputBytes = 0;
  for (auto _ : state) {
    std::span<const std::uint8_t> out = formatter.Format(buffer);
    benchmark::DoNotOptimize(out);
    outputBytes += static_cast<std::int64_t>(out.size());
  }
  SetRates(state, outputBytes);
}

// Copies as many bytes as the fast formatter produces for the buffer: the
// least any formatter could cost to put that text in memory.
void BM_Memcpy(benchmark::State& state, std::uint8_t logFormat) {
  const std::vector<std::uint8_t> source = FastOutput(logFormat);
  std::vector<std::uint8_t> destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  SetRates(state, static_cast<std::int64_t>(source.size()) * state.iterations());
}

struct FormatRow {
  std::uint8_t LogFormat;
  const char* Name;
  const char* Label;
  double MinTimesSnprintf;
  double MinOfMemcpy;
};

constexpr FormatRow kRows[] = {
    {logging::lfSingleSample, "SingleSample", "Single Sample", 30.0, 0.15},
    {logging::lfAllChannels, "AllChannels", "All Channels", 30.0, 0.15},
    {logging::lfClearAll, "ClearAll", "Clear All", 20.0, 0.40},
};

struct Rates {
  double WordsPerSecond = 0;
  double BytesPerSecond = 0;
  bool FromMedian = false;
};

// Shows the results as usual and keeps each benchmark's median rates (or
// its only run's, without repetitions) for the summary.
class RecordingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit RecordingReporter(benchmark::BenchmarkReporter& display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
  void Finalize() override { display_.Finalize(); }

  void ReportRuns(const std::vector<Run>& runs) override {
    display_.ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      Rates& rates = rates_[run.run_name.function_name];
      if (rates.FromMedian && !median) continue;
      rates = {Counter(run, "words/s"), Counter(run, "bytes_per_second"), median};
    }
  }

  const Rates* Find(const std::string& name) const {
    const auto it = rates_.find(name);
    return it == rates_.end() ? nullptr : &it->second;
  }

 private:
  static double Counter(const Run& run, const std::string& name) {
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? 0.0 : it->second.value;
  }

  benchmark::BenchmarkReporter& display_;
  std::map<std::string, Rates> rates_;
};

void PrintSummary(const RecordingReporter& results) {
  std::printf("\nMedians; fast/memcpy compares output bytes/s\n");
  std::printf("%-14s %14s %14s %10s %7s %12s %7s  %s\n", "format", "fast words/s",
              "snprintf w/s", "fast/snpr", "target", "fast/memcpy", "target", "result");
  for (const FormatRow& row : kRows) {
    const std::string name = row.Name;
    const Rates* fast = results.Find(name + "/fast");
    const Rates* slow = results.Find(name + "/snprintf");
    const Rates* copy = results.Find(name + "/memcpy");
    if (fast == nullptr || slow == nullptr || copy == nullptr || slow->WordsPerSecond <= 0 ||
        copy->BytesPerSecond <= 0) {
      std::printf("%-14s (not all of fast, snprintf and memcpy were run)\n", row.Label);
      continue;
    }
    const double timesSnprintf = fast->WordsPerSecond / slow->WordsPerSecond;
    const double ofMemcpy = fast->BytesPerSecond / copy->BytesPerSecond;
    const bool pass = timesSnprintf >= row.MinTimesSnprintf && ofMemcpy >= row.MinOfMemcpy;
    std::printf("%-14s %14.4g %14.4g %9.1fx %6.0fx %12.3f %7.2f  %s\n", row.Label,
                fast->WordsPerSecond, slow->WordsPerSecond, timesSnprintf, row.MinTimesSnprintf,
                ofMemcpy, row.MinOfMemcpy, pass ? "PASS" : "FAIL");
  }
  if (const Rates* raw = results.Find("Raw/fast")) {
    std::printf("%-14s %14.4g words/s, %.4g bytes/s (the buffer is returned as is)\n", "Raw",
                raw->WordsPerSecond, raw->BytesPerSecond);
  }
}

bool HasFlag(const std::vector<char*>& args, std::string_view flag) {
  return std::any_of(args.begin() + 1, args.end(),
                     [flag](const char* arg) { return std::string_view(arg).starts_with(flag); });
}

}  // namespace

int main(int argc, char** argv) {
  // Ratios want medians: repeat by default and show only the aggregates,
  // unless told otherwise on the command line.
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  if (!HasFlag(args, "--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!HasFlag(args, "--benchmark_report_aggregates_only") &&
      !HasFlag(args, "--benchmark_display_aggregates_only")) {
    args.push_back(aggregatesOnly.data());
  }
  int argCount = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&argCount, args.data());
  if (benchmark::ReportUnrecognizedArguments(argCount, args.data())) return 1;

  for (const FormatRow& row : kRows) {
    const std::string name = row.Name;
    benchmark::RegisterBenchmark((name + "/fast").c_str(), BM_Fast, row.LogFormat);
    benchmark::RegisterBenchmark((name + "/snprintf").c_str(), BM_Snprintf, row.LogFormat);
    benchmark::RegisterBenchmark((name + "/memcpy").c_str(), BM_Memcpy, row.LogFormat);
  }
  // Raw hands back the buffer itself, so its cost does not grow with size.
  benchmark::RegisterBenchmark("Raw/fast", [](benchmark::State& state) {
    const std::vector<std::uint8_t>& buffer = Buffer();
    logging::FormatState formatState;
    for (auto _ : state) {
      std::span<const std::uint8_t> out =
          logging::FormatBuffer(formatState, logging::lfRaw, buffer);
      benchmark::DoNotOptimize(out);
    }
    SetRates(state, static_cast<std::int64_t>(buffer.size()) * state.iterations());
  });

  RecordingReporter reporter(*benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  // The table reports the targets; missing one is not a failure of the program.
  return 0;
}
