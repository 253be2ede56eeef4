// What logview costs on large Raw recordings, 1 GiB and 8 GiB, each time
// read from the disk (the file's cached pages dropped first, where the
// system allows it) and set against a plain read() of the same bytes:
//   - the first picture: from opening the file until a coarse picture of
//     all of it can be drawn (256 parts, each seen), while the worker
//     indexes; and until each column of a 1920-pixel screen is seen;
//   - the whole index, as the worker builds it;
//   - a redraw of the whole file once indexed (from the index alone);
//   - the span statistics (per channel min, max, mean, RMS) of one second
//     in the middle of the file and of the whole file, once indexed: the
//     one reads only the blocks it touches, the other takes whole groups
//     from the index's sums and reads the blocks of two groups at most.
// Medians of 5; the figures that matter are the ratios, measured in one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "PageCache.h"
#include "viewer/common/Decimation.h"
#include "platform/Env.h"
#include "recording/Recording.h"
#include "recording/SpanStatistics.h"

namespace {

constexpr unsigned kScreenColumns = 1920;
constexpr std::int64_t kSizesGiB[] = {1, 8};

std::uint64_t BytesOf(std::int64_t gib) { return static_cast<std::uint64_t>(gib) << 30; }

// The recordings, each written once per run of the program when first
// needed and removed at its end.
class LargeRawFiles {
 public:
  LargeRawFiles() {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() / ("logview-bench." + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
  }
  ~LargeRawFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  LargeRawFiles(const LargeRawFiles&) = delete;
  LargeRawFiles& operator=(const LargeRawFiles&) = delete;

  const std::string& Path(std::int64_t gib) {
    auto& path = paths_[gib];
    if (!path.empty()) return path;
    const auto file = folder_ / ("20240102_030405 1000000 Hz @ 1 " + std::to_string(gib) + " GiB Raw.bin");
    std::ofstream out(file, std::ios::binary);
    const auto& buffer = bench::RealisticBuffer();
    const std::uint64_t bytes = BytesOf(gib);
    for (std::uint64_t written = 0; written < bytes; written += buffer.size()) {
      out.write(reinterpret_cast<const char*>(buffer.data()),
                static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), bytes - written)));
    }
    path = file.string();
    return path;
  }

 private:
  std::filesystem::path folder_;
  std::map<std::int64_t, std::string> paths_;
};

LargeRawFiles& Files() {
  static LargeRawFiles files;
  return files;
}

// Whether the last drop of a file's cache worked: the summary says which
// figures are cold.
bool g_cold = true;

void Cool(const std::string& path) { g_cold = bench::DropCachedPages(path) && g_cold; }

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void SetFileRates(benchmark::State& state, std::int64_t gib) {
  const auto bytes = static_cast<std::int64_t>(BytesOf(gib));
  bench::SetRates(state, bytes / 4, bytes * state.iterations());
}

// The yardstick: every byte read from the disk in megabyte pieces.
void BM_PlainRead(benchmark::State& state, std::int64_t gib) {
  const std::string& path = Files().Path(gib);
  std::vector<char> buffer(std::size_t{1} << 20);
  for (auto _ : state) {
    Cool(path);
    const auto start = Clock::now();
    std::ifstream in(path, std::ios::binary);
    std::uint64_t total = 0;
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      total += static_cast<std::uint64_t>(in.gcount());
    }
    state.SetIterationTime(SecondsSince(start));
    benchmark::DoNotOptimize(buffer.data());
    if (total != BytesOf(gib)) state.SkipWithError("short read");
  }
  SetFileRates(state, gib);
}

// Every one of `columns` equal parts of the file has a block indexed. The
// groups answer for parts not looked at yet without reading the blocks.
bool Pictured(const recording::Recording& recording, unsigned columns) {
  const auto& blocks = recording.Blocks();
  const auto& groups = recording.Groups();
  for (unsigned column = 0; column < columns; ++column) {
    const std::size_t from = blocks.size() * column / columns;
    const std::size_t to = std::max(from + 1, blocks.size() * (column + 1) / columns);
    bool indexed = false;
    for (std::size_t index = from; index < to && !indexed;) {
      const auto& group = groups[index / recording::BlockGroup::kBlocks];
      if (group.Filled == 0) {
        index = (index / recording::BlockGroup::kBlocks + 1) * recording::BlockGroup::kBlocks;
        continue;
      }
      indexed = blocks[index++].Words > 0;
    }
    if (!indexed) return false;
  }
  return true;
}

// From opening the file until a picture of all of it, `columns` wide, can
// be drawn from samples of each column's own part of the file, while the
// window draws a screen's width as often as its indexing timer fires.
void TimePicture(benchmark::State& state, std::int64_t gib, unsigned columns) {
  const std::string& path = Files().Path(gib);
  for (auto _ : state) {
    Cool(path);
    const auto start = Clock::now();
    recording::Recording recording(platform::DefaultEnv(), path, recording::Recording::Indexing::InBackground);
    for (;;) {
      recording.TakeIndexed();
      const auto view = viewer::Decimate(recording, 0, recording.WordCount(), kScreenColumns);
      benchmark::DoNotOptimize(view.Invalid.data());
      if (Pictured(recording, columns)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state.SetIterationTime(SecondsSince(start));
  }
  SetFileRates(state, gib);
}

// The first picture: a coarse one, 256 parts of the file each seen, which
// a window of any width shows stretched until the rest comes.
void BM_FirstPicture(benchmark::State& state, std::int64_t gib) { TimePicture(state, gib, 256); }
// A sample of every pixel column of a wide screen.
void BM_ScreenPicture(benchmark::State& state, std::int64_t gib) { TimePicture(state, gib, kScreenColumns); }

void BM_WholeIndex(benchmark::State& state, std::int64_t gib) {
  const std::string& path = Files().Path(gib);
  for (auto _ : state) {
    Cool(path);
    const auto start = Clock::now();
    recording::Recording recording(platform::DefaultEnv(), path, recording::Recording::Indexing::InBackground);
    recording.WaitUntilIndexed();
    state.SetIterationTime(SecondsSince(start));
    if (recording.WordCount() != BytesOf(gib) / 4) state.SkipWithError("not all indexed");
  }
  SetFileRates(state, gib);
}

// A redraw of the whole recording once it is open: the index only.
void BM_RedrawWhole(benchmark::State& state, std::int64_t gib) {
  const recording::Recording recording(platform::DefaultEnv(), Files().Path(gib));
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto view = viewer::Decimate(recording, 0, recording.WordCount(), kScreenColumns);
    benchmark::DoNotOptimize(view.Invalid.data());
    state.SetIterationTime(SecondsSince(start));
  }
  SetFileRates(state, gib);
}

// Each file indexed once for the span statistics, kept for the whole run.
const recording::Recording& Indexed(std::int64_t gib) {
  static std::map<std::int64_t, std::unique_ptr<recording::Recording>> indexed;
  auto& recording = indexed[gib];
  if (!recording) recording = std::make_unique<recording::Recording>(platform::DefaultEnv(), Files().Path(gib));
  return *recording;
}

// The statistics of the samples [first, last) as the viewer asks for
// them between two markers, the file's pages dropped first: what it reads
// comes from the disk.
void TimeSpan(benchmark::State& state, std::int64_t gib, std::uint64_t first, std::uint64_t last) {
  const recording::Recording& recording = Indexed(gib);
  for (auto _ : state) {
    Cool(recording.Path());
    const auto start = Clock::now();
    const recording::SpanStatistics figures = recording::StatisticsOf(recording, first, last);
    state.SetIterationTime(SecondsSince(start));
    benchmark::DoNotOptimize(figures.Channels.data());
    if (figures.Unread != 0) state.SkipWithError("samples left out");
  }
  SetFileRates(state, gib);
}

// One second at the file's rate, from the middle of a group to past the
// middle of another, as markers fall.
void BM_SpanOfASecond(benchmark::State& state, std::int64_t gib) {
  const recording::Recording& recording = Indexed(gib);
  const auto second = static_cast<std::uint64_t>(recording.Rate().value_or(1e6));
  const std::uint64_t first = recording.WordCount() / 2 + 12345;
  TimeSpan(state, gib, first, first + second);
}

// The whole view: whole groups only.
void BM_SpanOfTheWholeFile(benchmark::State& state, std::int64_t gib) {
  TimeSpan(state, gib, 0, Indexed(gib).WordCount());
}

// Nearly all of it, the markers within the first and the last groups: the
// most a span reads, the blocks of two groups.
void BM_SpanOfNearlyAll(benchmark::State& state, std::int64_t gib) {
  const std::uint64_t words = Indexed(gib).WordCount();
  TimeSpan(state, gib, 12345, words - 12345);
}

using SizedBenchmark = void (*)(benchmark::State&, std::int64_t);
constexpr std::pair<const char*, SizedBenchmark> kBenchmarks[] = {
    {"BM_PlainRead", BM_PlainRead},         {"BM_FirstPicture", BM_FirstPicture},
    {"BM_ScreenPicture", BM_ScreenPicture}, {"BM_WholeIndex", BM_WholeIndex},
    {"BM_RedrawWhole", BM_RedrawWhole},     {"BM_SpanOfASecond", BM_SpanOfASecond},
    {"BM_SpanOfTheWholeFile", BM_SpanOfTheWholeFile}, {"BM_SpanOfNearlyAll", BM_SpanOfNearlyAll}};

// Each benchmark once per size, the size in its name: "BM_WholeIndex/8GiB".
std::string NameOf(const char* benchmark, std::int64_t gib) {
  return std::string(benchmark) + "/" + std::to_string(gib) + "GiB";
}

void Register() {
  for (std::int64_t gib : kSizesGiB) {
    for (const auto& [name, run] : kBenchmarks) {
      benchmark::RegisterBenchmark(NameOf(name, gib).c_str(), [run = run, gib](benchmark::State& state) { run(state, gib); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->UseManualTime();
    }
  }
}

void PrintSummary(const bench::Results& results) {
  std::printf("\nMedians of 5; %s. Time, and time as a multiple of a plain read() of the file and of its\n"
              "whole index\n",
              g_cold ? "cold cache (each file's cached pages dropped before each run)"
                     : "WARM cache: the system would not drop the file's cached pages");
  std::printf("%-6s %-18s %10s %12s %12s\n", "size", "measure", "seconds", "x read()", "x index");
  for (std::int64_t gib : kSizesGiB) {
    const bench::Rates* read = results.Find(NameOf("BM_PlainRead", gib));
    if (read == nullptr || read->BytesPerSecond <= 0) continue;
    const bench::Rates* index = results.Find(NameOf("BM_WholeIndex", gib));
    const double indexRate = index == nullptr ? 0 : index->BytesPerSecond;
    const double bytes = static_cast<double>(BytesOf(gib));
    for (const auto& [name, run] : kBenchmarks) {
      const bench::Rates* rates = results.Find(NameOf(name, gib));
      if (rates == nullptr || rates->BytesPerSecond <= 0) continue;
      std::printf("%-6s %-18s %10.6f %12.6f %12.6f\n", (std::to_string(gib) + " GiB").c_str(), name + 3,
                  bytes / rates->BytesPerSecond, read->BytesPerSecond / rates->BytesPerSecond,
                  indexRate / rates->BytesPerSecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return bench::RunWithSummary(argc, argv, PrintSummary);
}
