// How fast the log formats are written, next to what they must beat: the
// plain snprintf formatter and a memcpy of as many bytes as the fast
// formatter writes. The targets are ratios, so they are taken from medians
// measured in the same run and checked in a table printed at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "support/ReferenceFormatter.h"
#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"

namespace {

using bench::RealisticBuffer;

constexpr std::int64_t kWordsPerBuffer = static_cast<std::int64_t>(bench::kBufferWords);

void SetRates(benchmark::State& state, std::int64_t outputBytes) {
  bench::SetRates(state, kWordsPerBuffer, outputBytes);
}

// What the fast formatter writes for the buffer at the start of a run.
std::vector<std::uint8_t> FastOutput(std::uint8_t logFormat) {
  logging::FormatState state;
  const auto out = logging::FormatBuffer(state, logFormat, RealisticBuffer());
  return {out.begin(), out.end()};
}

// Reuses one FormatState throughout, as the writer does for a run; line
// numbers keep growing across iterations, which is what a long run sees.
void BM_Fast(benchmark::State& state, std::uint8_t logFormat) {
  const std::vector<std::uint8_t>& buffer = RealisticBuffer();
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
  const std::vector<std::uint8_t>& buffer = RealisticBuffer();
  testing_support::ReferenceFormatter formatter(logFormat);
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
    {format::lfSingleSample, "SingleSample", "Single Sample", 30.0, 0.15},
    {format::lfAllChannels, "AllChannels", "All Channels", 30.0, 0.15},
    {format::lfClearAll, "ClearAll", "Clear All", 20.0, 0.40},
};

void PrintSummary(const bench::Results& results) {
  std::printf("\nMedians; fast/memcpy compares output bytes/s\n");
  std::printf("%-14s %14s %14s %10s %7s %12s %7s  %s\n", "format", "fast words/s",
              "snprintf w/s", "fast/snpr", "target", "fast/memcpy", "target", "result");
  for (const FormatRow& row : kRows) {
    const std::string name = row.Name;
    const bench::Rates* fast = results.Find(name + "/fast");
    const bench::Rates* slow = results.Find(name + "/snprintf");
    const bench::Rates* copy = results.Find(name + "/memcpy");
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
  if (const bench::Rates* raw = results.Find("Raw/fast")) {
    std::printf("%-14s %14.4g words/s, %.4g bytes/s (the buffer is returned as is)\n", "Raw",
                raw->WordsPerSecond, raw->BytesPerSecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const FormatRow& row : kRows) {
    const std::string name = row.Name;
    benchmark::RegisterBenchmark((name + "/fast").c_str(), BM_Fast, row.LogFormat);
    benchmark::RegisterBenchmark((name + "/snprintf").c_str(), BM_Snprintf, row.LogFormat);
    benchmark::RegisterBenchmark((name + "/memcpy").c_str(), BM_Memcpy, row.LogFormat);
  }
  // Raw hands back the buffer itself, so its cost does not grow with size.
  benchmark::RegisterBenchmark("Raw/fast", [](benchmark::State& state) {
    const std::vector<std::uint8_t>& buffer = RealisticBuffer();
    logging::FormatState formatState;
    for (auto _ : state) {
      std::span<const std::uint8_t> out =
          logging::FormatBuffer(formatState, format::lfRaw, buffer);
      benchmark::DoNotOptimize(out);
    }
    SetRates(state, static_cast<std::int64_t>(buffer.size()) * state.iterations());
  });

  return bench::RunWithSummary(argc, argv, PrintSummary);
}
