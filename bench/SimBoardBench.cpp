// The simulated board must produce sample words far faster than the program
// can format them, so that benchmarks and tests of the program measure the
// program. These report words per second of the generator alone and through
// the board interface, beside the fastest text format's FormatBuffer in the
// same run (the target: at least 5 times it), and how closely paced
// delivery keeps to its rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdio>
#include <string>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "BenchSupport.h"
#include "BenchSupport.h"
#include "acquisition/BoardRegisters.h"
#include "acquisition/Tarnix.h"
#include "logging/FormatBuffer.h"
#include "format/LogFormat.h"
#include "logging/FormatBuffer.h"
#include "format/LogFormat.h"
#include "platform/AsyncIo.h"
#include "platform/StatusCodes.h"
#include "sim/SampleGenerator.h"
#include "sim/SimControl.h"

namespace {

using namespace acquisition;

constexpr std::uint32_t kRequestBytes = 30720;
constexpr std::size_t kRequestWords = kRequestBytes / 4;
constexpr std::size_t kInFlight = 4;
constexpr std::uint32_t kEightChannels = 0x800 | 0x7000;

// One request with its own buffer and completion event, as the transfer
// thread keeps them.
struct Slot {
  std::vector<std::uint32_t> words = std::vector<std::uint32_t>(kRequestWords);
  platform::CompletionEvent event;
  TOverlapped overlapped{};

  bool Queue() {
    overlapped = TOverlapped{};
    overlapped.hEvent = event.Handle();
    return PIO_DMAPiongIn(0, words.data(), kRequestBytes, &overlapped) == platform::kStatusPending;
  }
  std::uint32_t Collect(platform::DeviceHandle device) {
    std::uint32_t bytes = 0;
    return platform::GetOverlappedResult(device, &overlapped, &bytes, true) ? bytes : 0;
  }
};

platform::DeviceHandle StartBoard(double rate) {
  sim::Reset();
  sim::SetRecording(false);
  std::uint8_t start = DMA_CMD_START;
  std::uint32_t reply = 1;
  platform::DeviceHandle device = 0;
  PIO_GetDeviceHandle(0, &device);
  ADC_SetRange1(0, 0, -1, 1);
  ADC_SetRate(0, 0, rate);
  PIO_Out32(0, REG_ACQ_CONTROL, kEightChannels | ACQ_START_BITS);
  PIO_DMAPiongControl(0, &start, 1, &reply);
  return device;
}

void RunEnable() { PIO_Out32(0, REG_RUN_ENABLE, RUN_ENABLE_START); }

void StopBoard() {
  std::uint8_t stop = DMA_CMD_STOP;
  std::uint32_t reply = 1;
  PIO_DMAPiongControl(0, &stop, 1, &reply);
}

void BM_GeneratorFill(benchmark::State& state) {
  sim::SampleGenerator generator;
  generator.Configure(8, 1);
  std::vector<std::uint32_t> buffer(kRequestWords);
  std::uint64_t position = 0;
  for (auto _ : state) {
    generator.Fill(position, buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    position += kRequestWords;
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(position), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeneratorFill);

// Queue, complete and collect 30720-byte requests, four in flight, unpaced.
void BM_UnpacedThroughInterface(benchmark::State& state) {
  const platform::DeviceHandle device = StartBoard(std::numeric_limits<double>::infinity());
  std::array<Slot, kInFlight> slots;
  for (Slot& slot : slots) slot.Queue();
  RunEnable();
  std::uint64_t words = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    Slot& slot = slots[next];
    words += slot.Collect(device) / 4;
    slot.Queue();
    next = (next + 1) % kInFlight;
  }
  StopBoard();
  for (Slot& slot : slots) slot.Collect(device);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UnpacedThroughInterface)->UseRealTime();

// Ten seconds at 10 MHz: words delivered over words the clock called for,
// and how far delivery lagged behind the clock at the end over what a
// consumer keeping up may lag (the request being filled, plus 5 ms of
// words for the wake-up of the last completion): at most 1 keeps up, with
// no drift over the run.
void BM_PacedAccuracy10MHz(benchmark::State& state) {
  constexpr double kRate = 10e6;
  constexpr auto kRun = std::chrono::seconds(10);
  for (auto _ : state) {
    const platform::DeviceHandle device = StartBoard(kRate);
    std::array<Slot, kInFlight> slots;
    for (Slot& slot : slots) slot.Queue();
    const auto start = std::chrono::steady_clock::now();
    RunEnable();
    std::uint64_t words = 0;
    std::chrono::duration<double> elapsed{};
    for (std::size_t next = 0;; next = (next + 1) % kInFlight) {
      words += slots[next].Collect(device) / 4;
      elapsed = std::chrono::steady_clock::now() - start;
      if (elapsed >= kRun) break;
      slots[next].Queue();
    }
    StopBoard();
    for (Slot& slot : slots) slot.Collect(device);
    const double expected = kRate * elapsed.count();
    const double allowedLag = static_cast<double>(kRequestWords) + kRate * 0.005;
    state.counters["delivered/expected"] = static_cast<double>(words) / expected;
    state.counters["lag/allowed"] = (expected - static_cast<double>(words)) / allowedLag;
    state.counters["words"] = static_cast<double>(words);
  }
}
BENCHMARK(BM_PacedAccuracy10MHz)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Format(benchmark::State& state, std::uint8_t logFormat) {
  logging::FormatState formatState;
  for (auto _ : state) {
    benchmark::DoNotOptimize(logging::FormatBuffer(formatState, logFormat, bench::RealisticBuffer()).data());
  }
  bench::SetRates(state, static_cast<std::int64_t>(bench::kBufferWords), 0);
}
BENCHMARK_CAPTURE(BM_Format, SingleSample, format::lfSingleSample);
BENCHMARK_CAPTURE(BM_Format, AllChannels, format::lfAllChannels);
BENCHMARK_CAPTURE(BM_Format, ClearAll, format::lfClearAll);

void PrintSummary(const bench::Results& results) {
  double fastestFormat = 0;
  for (const char* name : {"BM_Format/SingleSample", "BM_Format/AllChannels", "BM_Format/ClearAll"}) {
    if (const bench::Rates* rates = results.Find(name)) fastestFormat = std::max(fastestFormat, rates->WordsPerSecond);
  }
  std::printf("\nMedians, words/s; target: generation >= 5 x the fastest text format\n");
  for (const char* name : {"BM_GeneratorFill", "BM_UnpacedThroughInterface"}) {
    const bench::Rates* rates = results.Find(name);
    if (rates == nullptr || fastestFormat <= 0) continue;
    const double ratio = rates->WordsPerSecond / fastestFormat;
    std::printf("%-28s %12.4g  %6.1f x fastest format (%.4g)  %s\n", name, rates->WordsPerSecond, ratio,
                fastestFormat, ratio >= 5 ? "PASS" : "FAIL");
  }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, PrintSummary); }
