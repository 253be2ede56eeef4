#pragma once

// What the benchmark programs share: the realistic buffer they format, and
// a run that keeps each benchmark's median rates for a summary of ratios
// (the targets are ratios measured in one run, since the machine is shared
// and noisy).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// One buffer as the writer gets it from the board: 30720 bytes of 8-channel
// scans at a constant gain, each channel a sine of its own amplitude and
// period plus noise, about 1% of words flagged invalid.
constexpr std::size_t kBufferBytes = 30720;
constexpr std::size_t kBufferWords = kBufferBytes / 4;
const std::vector<std::uint8_t>& RealisticBuffer();

// Sets the "words/s" counter for `words` per iteration and the bytes/s rate.
void SetRates(benchmark::State& state, std::int64_t words, std::int64_t bytesProcessed);

struct Rates {
  double WordsPerSecond = 0;
  double BytesPerSecond = 0;
};

// Median rates by benchmark name (a single run's when not repeated).
class Results {
 public:
  const Rates* Find(const std::string& name) const;
  void Set(const std::string& name, const Rates& rates, bool fromMedian);

 private:
  struct Entry {
    Rates Value;
    bool FromMedian = false;
  };
  std::map<std::string, Entry> rates_;
};

// Runs the registered benchmarks (5 repetitions, aggregates only, unless
// the command line says otherwise), then prints `summary` of the results.
int RunWithSummary(int argc, char** argv, const std::function<void(const Results&)>& summary);

}  // namespace bench
