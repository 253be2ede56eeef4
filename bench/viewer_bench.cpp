// What logview costs on a large Raw recording, against a plain read() of
// the same bytes: opening it (mapping and indexing in one pass) and
// decimating the whole of it to a screen's width, and then drawing again
// from the index alone (which must not depend on the file's size). The
// figures are ratios of rates measured in the same run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>


#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "viewer/Decimation.h"
#include "viewer/Recording.h"

namespace {

// The size the viewer is held to: a gigabyte opens and draws in under a second.
constexpr std::uint64_t kFileBytes = std::uint64_t{1024} << 20;
constexpr std::uint64_t kWords = kFileBytes / 4;
constexpr unsigned kScreenColumns = 1920;

// The recording, written once per run of the program and removed at its end.
class LargeRawFile {
 public:
  LargeRawFile() {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() / ("logview-bench." + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
    path_ = folder_ / "20240102_030405 1000000 Hz @ 1 Raw.bin";
    std::ofstream out(path_, std::ios::binary);
    const auto& buffer = bench::RealisticBuffer();
    for (std::uint64_t written = 0; written < kFileBytes; written += buffer.size()) {
      out.write(reinterpret_cast<const char*>(buffer.data()),
                static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), kFileBytes - written)));
    }
  }
  ~LargeRawFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  LargeRawFile(const LargeRawFile&) = delete;
  LargeRawFile& operator=(const LargeRawFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

const LargeRawFile& File() {
  static const LargeRawFile file;
  return file;
}

std::string FilePath() { return File().Path().string(); }

// Every benchmark here goes over the whole file once per iteration.
void SetFileRates(benchmark::State& state) {
  bench::SetRates(state, static_cast<std::int64_t>(kWords), static_cast<std::int64_t>(kFileBytes) * state.iterations());
}

// The yardstick: every byte read into memory that is already in place.
void BM_PlainRead(benchmark::State& state) {
  std::vector<char> buffer(kFileBytes, 1);
  for (auto _ : state) {
    const int fd = ::open(File().Path().c_str(), O_RDONLY);
    std::uint64_t total = 0;
    for (ssize_t got = 1; got > 0 && total < kFileBytes; total += static_cast<std::uint64_t>(got)) {
      got = ::read(fd, buffer.data() + total, kFileBytes - total);
      if (got <= 0) break;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    if (total != kFileBytes) state.SkipWithError("short read");
  }
  SetFileRates(state);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_OpenAndDraw(benchmark::State& state) {
  for (auto _ : state) {
    const viewer::Recording recording(FilePath());
    const auto view = viewer::Decimate(recording, 0, recording.WordCount(), kScreenColumns);
    benchmark::DoNotOptimize(view.Invalid.data());
  }
  SetFileRates(state);
}
BENCHMARK(BM_OpenAndDraw)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A redraw of the whole recording once it is open: the index only.
void BM_RedrawWhole(benchmark::State& state) {
  static const viewer::Recording recording(FilePath());
  for (auto _ : state) {
    const auto view = viewer::Decimate(recording, 0, recording.WordCount(), kScreenColumns);
    benchmark::DoNotOptimize(view.Invalid.data());
  }
  SetFileRates(state);
}
BENCHMARK(BM_RedrawWhole)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void PrintSummary(const bench::Results& results) {
  const bench::Rates* read = results.Find("BM_PlainRead");
  if (read == nullptr || read->BytesPerSecond <= 0) return;
  std::printf("\nMedians over the same %llu MiB Raw file; time as a multiple of a plain read() of it\n",
              static_cast<unsigned long long>(kFileBytes >> 20));
  for (const char* name : {"BM_OpenAndDraw", "BM_RedrawWhole"}) {
    const bench::Rates* rates = results.Find(name);
    if (rates == nullptr || rates->BytesPerSecond <= 0) continue;
    std::printf("%-16s %8.3f x plain read\n", name, read->BytesPerSecond / rates->BytesPerSecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  File();  // written before any timing, and in the page cache as a reader finds a fresh recording
  return bench::RunWithSummary(argc, argv, PrintSummary);
}
