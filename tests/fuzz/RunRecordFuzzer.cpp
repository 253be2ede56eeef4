// Any bytes as the run record beside a log file: the reader must not crash,
// hang or hold more than its limits, and what it read and what it left
// must add up to the record's size. The limits are small (lines of 1 KiB,
// 24 KiB read, 16 progress lines kept, 4 KiB of texts), so that inputs of a
// few kB reach the long line, the record larger than its limit, the one of
// more progress lines than its run could write, the thinning of progress
// lines and the texts left out.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/Env.h"
#include "recording/RateEstimate.h"
#include "recording/RunRecord.h"

namespace {

namespace fs = std::filesystem;

// The folder every input is written in, for the whole run. The current
// folder stays: libFuzzer names its inputs and corpus relative to it.
class InputFolder {
 public:
  InputFolder() {
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) throw std::runtime_error("no folder for the inputs could be made");
      const fs::path candidate = fs::temp_directory_path() / ("run_record_fuzzer." + std::to_string(names()));
      if (fs::create_directory(candidate)) path_ = candidate;
    }
  }
  ~InputFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

[[noreturn]] void Fail(const char* what, const recording::RunRecord& record, std::size_t size) {
  std::fprintf(stderr, "run record reader: %s (record of %zu bytes: %llu read, %llu left, %zu problems)\n", what, size,
               static_cast<unsigned long long>(record.BytesRead), static_cast<unsigned long long>(record.BytesLeft),
               record.Problems.size());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const InputFolder folder;
  static const std::string log = (folder.Path() / "fuzz.bin").string();
  {
    std::ofstream record(recording::RecordPathOf(log), std::ios::binary | std::ios::trunc);
    record.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const recording::RecordLimits limits{1024, 24 * 1024, 16, 4096};
  const recording::RunRecord record = recording::ReadRunRecord(platform::DefaultEnv(), log, limits);

  if (!record.Found) Fail("the record was not found", record, size);
  if (record.BytesRead + record.BytesLeft != size) Fail("the bytes read and left are not the record's", record, size);
  if (record.BytesRead > limits.RecordBytes) Fail("more bytes read than the limit", record, size);
  if (record.Usable != record.Start.has_value()) Fail("a usable record without its start", record, size);
  if (!record.Usable && (!record.Progress.empty() || !record.Log.empty() || record.End)) {
    Fail("a record set aside that still gives lines", record, size);
  }
  if (record.Progress.size() > limits.ProgressLines || record.Progress.size() > record.ProgressRead) {
    Fail("more progress lines kept than the limit or than read", record, size);
  }
  for (const recording::RecordProblem& problem : record.Problems) {
    if (problem.Text.empty() || problem.Text.back() != '.') Fail("a problem told without its sentence", record, size);
  }
  if (record.Usable) {
    const auto rate = recording::MeasureRate(record.Progress, record.Start->WordRate);
    if (rate && !(rate->Points >= recording::kRateMinPoints && rate->Seconds >= recording::kRateMinSeconds)) {
      Fail("a rate measured over too short a run", record, size);
    }
  }
  return 0;
}
