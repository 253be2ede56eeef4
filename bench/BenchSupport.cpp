/*
 * Supplies repeatable input to the benchmarks and keeps their rates past the run. RunWithSummary
 * completes the command line and runs the registered benchmarks through a RecordingReporter, which
 * passes each report on to the display and files the rates in a Results for the caller's summary.
 * The counters set by SetRates are looked up again by name in the reporter, so both sides must
 * agree on those names.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string_view>

namespace bench {
namespace {

// The fixed seed gives the same bytes on each run of one build.
std::vector<std::uint8_t> MakeRealisticBuffer() {
  constexpr double kAmplitude[8] = {32000, 20000, 9000, 2500, 30000, 600, 14000, 60};
  constexpr double kPeriod[8] = {960, 250, 61, 1200, 37, 400, 150, 90};
  constexpr std::uint32_t kGain = 3;
  std::mt19937 rng(20240611);
  std::normal_distribution<double> noise(0.0, 150.0);
  std::uniform_int_distribution<int> percent(0, 99);

  std::vector<std::uint8_t> bytes(kBufferBytes);
  for (std::size_t i = 0; i < kBufferWords; ++i) {
    const std::size_t channel = i % 8;
    const double scan = static_cast<double>(i / 8);
    const double phase = 2 * std::numbers::pi * scan / kPeriod[channel];
    const double value = kAmplitude[channel] * std::sin(phase) + noise(rng);
    // Noise can carry a peak of 32000 past 16 bits; without the clamp it would wrap to the
    // opposite sign.
    const auto counts = static_cast<std::int32_t>(std::clamp(std::lround(value), -32768L, 32767L));
    // The mask keeps a negative count's sign bits out of gain and channel: channel 2 with count -1
    // gives 0x0023FFFF.
    std::uint32_t word = static_cast<std::uint32_t>(channel) << 20 | kGain << 16 |
                         (static_cast<std::uint32_t>(counts) & 0xFFFFu);
    if (percent(rng) == 0) word |= 0x80000000u;
    // Low byte first whatever the host's byte order: 0x0023FFFF becomes FF FF 23 00.
    for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  return bytes;
}

// Shows the results as usual and keeps each benchmark's median rates.
class RecordingReporter : public benchmark::BenchmarkReporter {
 public:
  RecordingReporter(benchmark::BenchmarkReporter& display, Results& results)
      : display_(display), results_(results) {}

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
  void Finalize() override { display_.Finalize(); }

  void ReportRuns(const std::vector<Run>& runs) override {
    display_.ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // Other aggregates, such as the mean or deviation, are skipped, as they would overwrite the
      // rates.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      results_.Set(run.run_name.function_name, {Counter(run, "words/s"), Counter(run, "bytes_per_second")},
                   median);
    }
  }

 private:
  static double Counter(const Run& run, const std::string& name) {
    const auto it = run.counters.find(name);
    // A missing counter reads as 0, so a summary must check a rate before dividing by it.
    return it == run.counters.end() ? 0.0 : it->second.value;
  }

  benchmark::BenchmarkReporter& display_;
  Results& results_;
};

bool HasFlag(const std::vector<char*>& args, std::string_view flag) {
  // Skips the program name, which must be present; matching the prefix also finds
  // "--benchmark_repetitions=3".
  return std::any_of(args.begin() + 1, args.end(),
                     [flag](const char* arg) { return std::string_view(arg).starts_with(flag); });
}

}  // namespace

const std::vector<std::uint8_t>& RealisticBuffer() {
  static const std::vector<std::uint8_t> buffer = MakeRealisticBuffer();
  return buffer;
}

// Call after the timing loop: `words` is multiplied by the iterations here, while `bytesProcessed`
// must already be the total.
void SetRates(benchmark::State& state, std::int64_t words, std::int64_t bytesProcessed) {
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(words * state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(bytesProcessed);
}

const Rates* Results::Find(const std::string& name) const {
  const auto it = rates_.find(name);
  return it == rates_.end() ? nullptr : &it->second.Value;
}

void Results::Set(const std::string& name, const Rates& rates, bool fromMedian) {
  Entry& entry = rates_[name];
  // A single run never replaces a median; otherwise the latest call wins.
  if (entry.FromMedian && !fromMedian) return;
  entry = {rates, fromMedian};
}

int RunWithSummary(int argc, char** argv, const std::function<void(const Results&)>& summary) {
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  if (!HasFlag(args, "--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!HasFlag(args, "--benchmark_report_aggregates_only") &&
      !HasFlag(args, "--benchmark_display_aggregates_only")) {
    args.push_back(aggregatesOnly.data());
  }
  int argCount = static_cast<int>(args.size());
  // Added after counting, so the terminating null is not taken for an argument.
  args.push_back(nullptr);
  benchmark::Initialize(&argCount, args.data());
  if (benchmark::ReportUnrecognizedArguments(argCount, args.data())) return 1;

  Results results;
  RecordingReporter reporter(*benchmark::CreateDefaultDisplayReporter(), results);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  summary(results);
  benchmark::Shutdown();
  // The summary reports the targets; missing one is not a failure of the program.
  return 0;
}

}  // namespace bench
