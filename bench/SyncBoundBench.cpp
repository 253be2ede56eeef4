// How soon a block handed to the writer is on the disk while the run goes
// on: the writer on its own sync schedule, nothing more handed over and no
// end of the run, to a file in a scratch folder of the system's temporary
// folder. The bound is TSyncThread::kMaxUnsyncedTime; reported is the
// slowest block of each run over it (at most 1 keeps to it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "format/LogFormat.h"
#include "logging/SyncThread.h"
#include "logging/LogThread.h"
#include "support/FaultEnv.h"
#include "support/NotificationQueue.h"
#include "support/PacedRecording.h"
#include "support/ScratchDirectory.h"

namespace {

using Clock = std::chrono::steady_clock;
using Files = std::vector<testing_support::FaultEnv::FileRecord>;
using testing_support::paced_recording::kBufferBytes;
using testing_support::paced_recording::ScanBuffer;

constexpr std::uint32_t kBlocks = 3;

void BM_BlockDurableAfterHandOver(benchmark::State& state) {
  const double bound = std::chrono::duration<double>(logging::TSyncThread::kMaxUnsyncedTime).count();
  double slowest = 0;
  for (auto _ : state) {
    const testing_support::ScratchDirectory scratch;
    // Passes every write and sync through; it only tells when each sync is done.
    testing_support::FaultEnv disk;
    testing_support::NotificationQueue window;
    logging::TLogThread writer(logging::TRunSettings{0, kBufferBytes, format::lfRaw, 0}, disk);
    writer.hDepthWnd = window.Handle();
    writer.OpenFN("100 Hz @ 1");
    writer.Start();
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
      const auto handed = Clock::now();
      writer.PutItem(ScanBuffer(b));
      const std::uint64_t end = std::uint64_t{b + 1} * kBufferBytes;
      if (!disk.WaitUntil([&](const Files& f) { return f[0].Synced >= end; })) {
        state.SkipWithError("a block never reached the disk");
        return;
      }
      slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - handed).count());
    }
  }
  state.counters["slowest/bound"] = slowest / bound;
}
BENCHMARK(BM_BlockDurableAfterHandOver)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary(const bench::Results&) {
  std::printf("\nslowest/bound: the slowest block's time to the disk over kMaxUnsyncedTime; target: <= 1\n");
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, PrintSummary); }
