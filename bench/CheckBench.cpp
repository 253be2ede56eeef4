// What logconvert --check costs on a Raw recording, against the conversion
// it must keep up with: the Single Sample conversion of the same bytes, and
// a memcpy of them, the least any pass over them costs. Taken from one run
// of this program as ratios of times, since the machine is shared.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "BenchSupport.h"
#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "recording/RecordingTally.h"

namespace {

constexpr std::size_t kRecordingBytes = std::size_t{32} << 20;
// As logconvert reads a file.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// A recording of realistic buffers, one after another.
const std::vector<std::uint8_t>& Recording() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> all;
    all.reserve(kRecordingBytes);
    const auto& buffer = bench::RealisticBuffer();
    while (all.size() < kRecordingBytes) {
      all.insert(all.end(), buffer.begin(),
                 buffer.begin() + static_cast<long>(std::min(buffer.size(), kRecordingBytes - all.size())));
    }
    return all;
  }();
  return bytes;
}

void SetRecordingRates(benchmark::State& state) {
  bench::SetRates(state, static_cast<std::int64_t>(kRecordingBytes / 4),
                  static_cast<std::int64_t>(kRecordingBytes) * state.iterations());
}

// The check's whole work on the words: the tally, piece by piece, and its facts.
void BM_RawCheck(benchmark::State& state) {
  const std::span<const std::uint8_t> bytes = Recording();
  for (auto _ : state) {
    recording::RecordingTally tally;
    for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
      tally.AddRaw(bytes.subspan(at, std::min(kPieceBytes, bytes.size() - at)), at);
    }
    const recording::TallyFacts facts = tally.Facts();
    benchmark::DoNotOptimize(facts.Words);
  }
  SetRecordingRates(state);
}

// The same bytes as logconvert -f single converts them, buffer by buffer.
void BM_SingleSampleConversion(benchmark::State& state) {
  const std::span<const std::uint8_t> bytes = Recording();
  for (auto _ : state) {
    logging::FormatState formatState;
    for (std::size_t at = 0; at < bytes.size(); at += bench::kBufferBytes) {
      const auto out = logging::FormatBuffer(formatState, format::lfSingleSample,
                                             bytes.subspan(at, std::min(bench::kBufferBytes, bytes.size() - at)));
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetRecordingRates(state);
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = Recording();
  std::vector<std::uint8_t> copy(bytes.size(), 1);
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  SetRecordingRates(state);
}

BENCHMARK(BM_RawCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleSampleConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void PrintSummary(const bench::Results& results) {
  const bench::Rates* check = results.Find("BM_RawCheck");
  const bench::Rates* single = results.Find("BM_SingleSampleConversion");
  const bench::Rates* copy = results.Find("BM_Memcpy");
  if (check == nullptr || single == nullptr || copy == nullptr || check->BytesPerSecond <= 0) {
    std::printf("\n(not all of BM_RawCheck, BM_SingleSampleConversion and BM_Memcpy were run)\n");
    return;
  }
  // Time ratios: the rates are of the same bytes.
  const double ofConversion = single->BytesPerSecond / check->BytesPerSecond;
  const double ofMemcpy = copy->BytesPerSecond / check->BytesPerSecond;
  std::printf("\nThe same %zu MiB of Raw words; check time as a multiple of\n", kRecordingBytes >> 20);
  std::printf("%-30s %8.3f  (target at most 1)  %s\n", "Single Sample conversion", ofConversion,
              ofConversion <= 1.0 ? "PASS" : "FAIL");
  std::printf("%-30s %8.3f\n", "memcpy", ofMemcpy);
}

}  // namespace

int main(int argc, char** argv) {
  Recording();  // built before any timing
  return bench::RunWithSummary(argc, argv, PrintSummary);
}
