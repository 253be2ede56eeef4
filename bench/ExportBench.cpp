// The exports' speed and memory (docs/performance.md, "The exports"): each
// export of a Raw recording made of realistic 8-channel buffers, with its
// run record beside it (the input read once) and without one (read twice:
// the scan's width is the check's), against a plain loop that reads the
// input as logconvert reads it and writes as many bytes as the export
// wrote. Taken from one run as ratios of times, since the machine is
// shared; beside them each export's output size and its peak memory.
//
//   export_bench [--size_mib=N] [benchmark flags]   N MiB of Raw (1024)
//
// The files are made in a scratch folder under the current directory and
// removed after; they stay in the page cache, so the figures are the
// program's work and the cache's copies, not the disk's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "LogconvertMain.h"
#include "platform/Env.h"
#include "recording/RawWordReader.h"
#include "recording/RecordLines.h"
#include "support/ScratchDirectory.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;  // as logconvert reads
constexpr double kWordRate = 1000000;
constexpr unsigned kChannels = 8;

std::uint64_t g_recordingBytes = std::uint64_t{1024} << 20;

// The recording's name as the logger gives it; a copy of its run record
// lies beside it under the other name, which has none.
const std::string kWithRecord = "20240102_030405 1000000 Hz @ 1 Raw.bin";
const std::string kWithout = "20240102_030406 1000000 Hz @ 1 Raw.bin";

struct Form {
  const char* Name;  // as -f takes it
  std::vector<std::string> Flags;
  const char* Label;
  double Target;  // at most this many times the plain loop; 0: only reported
};
const Form kForms[] = {
    {"wav", {}, "WAV", 1.25},
    {"edf", {}, "EDF+", 1.25},
    {"hdf5", {}, "HDF5", 1.5},
    {"hdf5", {"--compress"}, "HDF5 --compress", 0},
};

std::string Output(const Form& form) { return std::string("export.") + form.Label; }

// The realistic buffer again and again, its noise new in each (a low
// count bit or two flipped at random), so that no compression finds one
// buffer repeated in the next.
void MakeRecording() {
  const std::unique_ptr<platform::OutputFile> out = platform::DefaultEnv().CreateOutput(kWithRecord, true);
  std::vector<std::uint8_t> buffer = bench::RealisticBuffer();
  std::mt19937 noise(20240612);
  for (std::uint64_t at = 0; at < g_recordingBytes; at += buffer.size()) {
    for (std::size_t word = 0; word < buffer.size(); word += 4) buffer[word] ^= static_cast<std::uint8_t>(noise() & 3u);
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), g_recordingBytes - at));
    out->Write(std::span(buffer).first(n));
  }
  out->Commit();
  fs::create_hard_link(kWithRecord, kWithout);
  // The run record as the logger writes it for such a run: its settings
  // at the start, and its end.
  const std::uint64_t words = g_recordingBytes / 4;
  const std::string record = recording_test::StartText(kWithRecord)
                                 .Number(format::record::kRangeIndex, 1)
                                 .Set(format::record::kDifferential, "false")
                                 .Number(format::record::kChannelsTyped, kChannels)
                                 .Number(format::record::kScanChannels, kChannels)
                                 .Text(format::record::kRateTyped, "1000000")
                                 .Number(format::record::kWordRate, kWordRate)
                                 .Line() +
                             recording_test::EndText(static_cast<double>(words) / kWordRate, words).Line();
  const std::unique_ptr<platform::OutputFile> recordOut =
      platform::DefaultEnv().CreateOutput(kWithRecord + ".run.jsonl", true);
  recordOut->Write({reinterpret_cast<const std::uint8_t*>(record.data()), record.size()});
  recordOut->Commit();
}

// The process's peak resident memory since the last reset, in KiB, where
// the system tells it (Linux); 0 elsewhere.
std::uint64_t PeakKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  std::uint64_t kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtoull(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return kib;
}
// Starts the peak afresh from what the process holds now.
void ResetPeak() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

struct Measured {
  bool Runs = false;  // the export is there to measure
  std::uint64_t OutputBytes = 0;
  std::uint64_t PeakKiB = 0;  // the larger of the two inputs'
};
std::map<std::string, Measured> g_measured;

int Export(const Form& form, const std::string& input) {
  std::vector<std::string> args = {"-f", form.Name, "--force", "-o", Output(form)};
  args.insert(args.end(), form.Flags.begin(), form.Flags.end());
  args.push_back(input);
  const std::vector<std::string_view> views(args.begin(), args.end());
  return logconvert::Main(views, platform::DefaultEnv());
}

// Exit 3 is the WAV's loss of the cells the invalid words leave missing:
// the export is whole all the same.
bool Exported(int status) { return status == 0 || status == 3; }

void SetRates(benchmark::State& state) {
  bench::SetRates(state, static_cast<std::int64_t>(g_recordingBytes / 4),
                  static_cast<std::int64_t>(g_recordingBytes) * state.iterations());
}

void BM_Export(benchmark::State& state, const Form& form, const std::string& input) {
  for (auto _ : state) {
    if (!Exported(Export(form, input))) {
      state.SkipWithError("the export failed");
      return;
    }
  }
  SetRates(state);
}

// The least any export costs: the input read as logconvert reads it, and
// the export's bytes written out, in proportion as it goes.
void BM_PlainLoop(benchmark::State& state, std::uint64_t outputBytes) {
  platform::Env& env = platform::DefaultEnv();
  std::vector<std::uint8_t> piece(kPieceBytes);
  for (auto _ : state) {
    const std::unique_ptr<platform::ReadableFile> in = env.OpenRead(kWithRecord);
    const std::unique_ptr<platform::OutputFile> out = env.CreateOutput("plain.out", true);
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    for (std::size_t n; (n = recording::ReadFull(*in, piece)) > 0;) {
      read += n;
      const std::uint64_t due = outputBytes * read / g_recordingBytes;
      out->Write(std::span(piece).first(static_cast<std::size_t>(std::min<std::uint64_t>(due - written, n))));
      written = std::min(due, written + n);
    }
    while (written < outputBytes) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), outputBytes - written));
      out->Write(std::span(piece).first(n));
      written += n;
    }
    out->Commit();
  }
  SetRates(state);
}

std::string ExportName(const Form& form, bool withRecord) {
  return std::string("Export ") + form.Label + (withRecord ? ", with a record" : ", without one");
}
std::string PlainName(const Form& form) { return std::string("Plain loop for ") + form.Label; }

// Each export once before any timing: whether it is built, its output's
// size and its peak memory from either input.
void Prepare() {
  for (const Form& form : kForms) {
    Measured m;
    for (const std::string& input : {kWithRecord, kWithout}) {
      ResetPeak();
      m.Runs = Exported(Export(form, input));
      if (!m.Runs) break;
      m.PeakKiB = std::max(m.PeakKiB, PeakKiB());
    }
    if (m.Runs) m.OutputBytes = fs::file_size(Output(form));
    g_measured[form.Label] = m;
    if (!m.Runs) continue;
    benchmark::RegisterBenchmark(ExportName(form, true).c_str(), BM_Export, form, kWithRecord)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(ExportName(form, false).c_str(), BM_Export, form, kWithout)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(PlainName(form).c_str(), BM_PlainLoop, m.OutputBytes)
        ->Unit(benchmark::kMillisecond);
  }
}

void PrintSummary(const bench::Results& results) {
  std::printf("\n%llu MiB of Raw words, 8 channels; each export's time as a multiple of the plain loop's\n",
              static_cast<unsigned long long>(g_recordingBytes >> 20));
  std::printf("%-18s %12s %14s %10s %14s %8s\n", "export", "with record", "without one", "target", "output MiB",
              "peak MiB");
  for (const Form& form : kForms) {
    const Measured& m = g_measured[form.Label];
    if (!m.Runs) {
      std::printf("%-18s (not built here)\n", form.Label);
      continue;
    }
    const bench::Rates* with = results.Find(ExportName(form, true));
    const bench::Rates* without = results.Find(ExportName(form, false));
    const bench::Rates* plain = results.Find(PlainName(form));
    if (with == nullptr || without == nullptr || plain == nullptr || with->WordsPerSecond <= 0 ||
        without->WordsPerSecond <= 0) {
      std::printf("%-18s (not all of its benchmarks were run)\n", form.Label);
      continue;
    }
    // Time ratios: the rates are of the same words.
    const double ratioWith = plain->WordsPerSecond / with->WordsPerSecond;
    const double ratioWithout = plain->WordsPerSecond / without->WordsPerSecond;
    char target[32] = "reported";
    if (form.Target > 0) {
      std::snprintf(target, sizeof target, "%.2f %s", form.Target, ratioWith <= form.Target ? "PASS" : "FAIL");
    }
    std::printf("%-18s %12.3f %14.3f %10s %14.1f %8.1f\n", form.Label, ratioWith, ratioWithout, target,
                static_cast<double>(m.OutputBytes) / (1 << 20), static_cast<double>(m.PeakKiB) / 1024);
  }
  std::printf("(peak: the process's resident memory during an export of either input; target under 64 MiB)\n");
}

// Takes --size_mib=N off the command line.
void TakeSize(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--size_mib=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kFlag)) {
      g_recordingBytes = std::stoull(std::string(arg.substr(kFlag.size()))) << 20;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  TakeSize(argc, argv);
  const testing_support::ScratchDirectory scratch(fs::current_path());
  MakeRecording();
  Prepare();
  return bench::RunWithSummary(argc, argv, PrintSummary);
}
