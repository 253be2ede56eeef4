// The logging pipeline end to end, beside what its two stages cost alone in
// the same run: FormatBuffer, and a plain write of the same output bytes
// (one write per buffer) to the same directory. Since the writer formats
// and writes one after the other, the most either pipeline can reach is
// 1 / (1/format rate + 1/write rate).
//  - writer: pre-filled buffers handed to the log writer with PutItem,
//    converted and written to a file;
//  - transfer: the simulated board unpaced, through the transfer thread's
//    four requests in flight, into the writer and the file.
//
// Files are written in a scratch folder under the current directory, which
// is removed at the end.

#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "acquisition/BoardRegisters.h"
#include "acquisition/DataThread.h"
#include "acquisition/DmaCommand.h"
#include "acquisition/Tarnix.h"
#include "logging/FormatBuffer.h"
#include "format/LogFormat.h"
#include "logging/LogThread.h"
#include "support/NotificationQueue.h"
#include "platform/Buffer.h"
#include "platform/Env.h"
#include "sim/SimControl.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;


// Each run is long enough (about 100 MB of output) that starting and
// ending the threads does not count.
struct FormatRow {
  std::uint8_t LogFormat;
  const char* Name;
  int Buffers;

  std::int64_t Words() const { return Buffers * static_cast<std::int64_t>(bench::kBufferWords); }
};

constexpr FormatRow kRows[] = {
    {format::lfRaw, "Raw", 4096},
    {format::lfSingleSample, "SingleSample", 512},
    {format::lfAllChannels, "AllChannels", 2048},
    {format::lfClearAll, "ClearAll", 128},
};

void RemoveFiles() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
}

// The output of the run's buffers, one block per buffer, as the writer makes it.
std::vector<std::vector<std::uint8_t>> Blocks(const FormatRow& row) {
  logging::FormatState state;
  std::vector<std::vector<std::uint8_t>> blocks;
  for (int i = 0; i < row.Buffers; ++i) {
    const auto block = logging::FormatBuffer(state, row.LogFormat, bench::RealisticBuffer());
    blocks.emplace_back(block.begin(), block.end());
  }
  return blocks;
}

std::int64_t TotalBytes(const std::vector<std::vector<std::uint8_t>>& blocks) {
  std::int64_t total = 0;
  for (const auto& block : blocks) total += static_cast<std::int64_t>(block.size());
  return total;
}

void BM_Writer(benchmark::State& state, const FormatRow& row) {
  const std::vector<std::uint8_t>& source = bench::RealisticBuffer();
  const std::int64_t outputBytes = TotalBytes(Blocks(row));
  testing_support::NotificationQueue window;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<logging::SampleBuffer> buffers;
    for (int i = 0; i < row.Buffers; ++i) {
      buffers.push_back({platform::BufferPtr(platform::AllocBuffer(source.size())),
                         static_cast<std::uint32_t>(source.size())});
      std::memcpy(buffers.back().Data.get(), source.data(), source.size());
    }
    auto writer = std::make_unique<logging::TLogThread>(
        logging::TRunSettings{0, static_cast<std::uint32_t>(source.size()), row.LogFormat, 0}, platform::DefaultEnv());
    writer->hDepthWnd = window.Handle();
    writer->OpenFN("writer bench");
    state.ResumeTiming();

    writer->Start();
    for (logging::SampleBuffer& buffer : buffers) writer->PutItem(std::move(buffer));
    writer.reset();  // drains the queue and closes the file

    state.PauseTiming();
    window.TakeAll();
    RemoveFiles();
    state.ResumeTiming();
  }
  bench::SetRates(state, row.Words(), outputBytes * state.iterations());
}

// The board fills buffers as fast as it can; the request after the
// row's buffers fails, which ends the run as a stop would,
// and the writer drains. Timed from the start of the transfer thread to its end.
void BM_Transfer(benchmark::State& state, const FormatRow& row) {
  constexpr std::uint32_t kEightChannels = 0xFCEE;
  const std::int64_t outputBytes = TotalBytes(Blocks(row));
  testing_support::NotificationQueue window;
  for (auto _ : state) {
    sim::Reset();
    sim::SetRecording(false);
    sim::SetPaced(false);
    sim::ScriptCompletion(static_cast<std::uint64_t>(row.Buffers) + 1, sim::Completion::Error(1));
    ADC_SetRange1(0, 0, -1, 3);
    acquisition::SendDMACommand(0, acquisition::kDmaStart);
    PIO_Out32(0, acquisition::REG_RUN_ENABLE, acquisition::RUN_ENABLE_START);
    PIO_Out32(0, acquisition::REG_ACQ_CONTROL, kEightChannels | acquisition::ACQ_START_BITS);
    acquisition::TDataThread thread(
        logging::TRunSettings{0, static_cast<std::uint32_t>(bench::kBufferBytes), row.LogFormat, kEightChannels},
        platform::DefaultEnv());
    thread.hDataWnd = window.Handle();
    thread.FNSuffix = "transfer bench";

    const auto start = std::chrono::steady_clock::now();
    thread.Start();
    thread.WaitFor();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

    // The scripted failure, not anything else, ended the run; the requests
    // already queued behind it are released unwritten.
    if (thread.ReturnValue() != 1) state.SkipWithError("the run did not end on the scripted failure");
    window.TakeAll();
    RemoveFiles();
  }
  sim::Reset();
  bench::SetRates(state, row.Words(), outputBytes * state.iterations());
}

void BM_Format(benchmark::State& state, const FormatRow& row) {
  const std::vector<std::uint8_t>& source = bench::RealisticBuffer();
  logging::FormatState formatState;
  std::int64_t outputBytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < row.Buffers; ++i) {
      const auto block = logging::FormatBuffer(formatState, row.LogFormat, source);
      benchmark::DoNotOptimize(block.data());
      outputBytes += static_cast<std::int64_t>(block.size());
    }
  }
  bench::SetRates(state, row.Words(), outputBytes);
}

void BM_PlainWrite(benchmark::State& state, const FormatRow& row) {
  const auto blocks = Blocks(row);
  for (auto _ : state) {
    state.PauseTiming();
    const auto file = platform::DefaultEnv().CreateNew("plain write");
    state.ResumeTiming();
    for (const auto& block : blocks) file->Append(block);
    file->Close();
    state.PauseTiming();
    RemoveFiles();
    state.ResumeTiming();
  }
  bench::SetRates(state, row.Words(), TotalBytes(blocks) * state.iterations());
}

void PrintSummary(const bench::Results& results) {
  std::printf("\nMedians, words/s; bound = 1 / (1/format + 1/write); target >= 0.70 of bound\n");
  std::printf("%-14s %12s %12s %12s %12s %12s %8s %8s\n", "format", "writer", "transfer", "format",
              "write", "bound", "writer", "transfer");
  for (const FormatRow& row : kRows) {
    const std::string name = row.Name;
    const bench::Rates* writer = results.Find(name + "/writer");
    const bench::Rates* transfer = results.Find(name + "/transfer");
    const bench::Rates* format = results.Find(name + "/format");
    const bench::Rates* write = results.Find(name + "/plain_write");
    if (writer == nullptr || transfer == nullptr || format == nullptr || write == nullptr ||
        write->WordsPerSecond <= 0) {
      std::printf("%-14s (not all of writer, transfer, format and plain write were run)\n", name.c_str());
      continue;
    }
    // Raw's "format" hands back the buffer: its rate is as good as infinite.
    const double formatCost = format->WordsPerSecond > 0 ? 1.0 / format->WordsPerSecond : 0.0;
    const double bound = 1.0 / (formatCost + 1.0 / write->WordsPerSecond);
    const auto verdict = [bound](double rate) {
      char text[16];
      std::snprintf(text, sizeof text, "%.2f %s", rate / bound, rate / bound >= 0.70 ? "ok" : "LOW");
      return std::string(text);
    };
    std::printf("%-14s %12.4g %12.4g %12.4g %12.4g %12.4g %8s %8s\n", name.c_str(), writer->WordsPerSecond,
                transfer->WordsPerSecond, format->WordsPerSecond, write->WordsPerSecond, bound,
                verdict(writer->WordsPerSecond).c_str(), verdict(transfer->WordsPerSecond).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const testing_support::ScratchDirectory scratch(fs::current_path());
  for (const FormatRow& row : kRows) {
    const std::string name = row.Name;
    benchmark::RegisterBenchmark((name + "/writer").c_str(), BM_Writer, row)->UseRealTime();
    benchmark::RegisterBenchmark((name + "/transfer").c_str(), BM_Transfer, row)->UseManualTime();
    benchmark::RegisterBenchmark((name + "/format").c_str(), BM_Format, row)->UseRealTime();
    benchmark::RegisterBenchmark((name + "/plain_write").c_str(), BM_PlainWrite, row)->UseRealTime();
  }
  return bench::RunWithSummary(argc, argv, PrintSummary);
}
