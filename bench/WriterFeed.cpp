/*
 * Replays one prepared sample buffer through a log writer at a steady pace, optionally with a run
 * record attached. Allocation and copying finish before the clock starts, so the timed loop only
 * sleeps and hands buffers over. The window and record are declared outside the writer's scope
 * because the writer holds a handle to one and a pointer to the other.
 */
#include "WriterFeed.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "logging/LogThread.h"
#include "logging/RunRecord.h"
#include "platform/Buffer.h"
#include "platform/Env.h"
#include "platform/TextConversions.h"
#include "support/NotificationQueue.h"

namespace bench {

using Clock = std::chrono::steady_clock;

void FeedWriter(std::uint8_t format, bool withRecord, int buffers, double wordsPerSecond) {
  const std::vector<std::uint8_t>& source = RealisticBuffer();
  const auto bytes = static_cast<std::uint32_t>(source.size());
  std::vector<logging::SampleBuffer> filled;
  for (int i = 0; i < buffers; ++i) {
    filled.push_back({platform::BufferPtr(platform::AllocBuffer(bytes)), bytes});
    std::memcpy(filled.back().Data.get(), source.data(), bytes);
  }

  testing_support::NotificationQueue window;
  std::optional<logging::TRunRecord> record;
  if (withRecord) {
    logging::TRecordSettings settings;
    settings.Version = "bench";
    settings.BoardName = "SimDAQ 1608 (simulated)";
    settings.Range = "\u00B15V";
    settings.FullScaleVolts = 5;
    settings.ChannelsTyped = 8;
    settings.ScanChannels = 8;
    settings.RateTyped = platform::DoubleToText(wordsPerSecond, '.');
    settings.WordRate = wordsPerSecond;
    settings.Format = format;
    settings.BufferBytes = bytes;
    record.emplace(std::move(settings), window.Handle(), logging::TDiskTimings{});
  }
  {
    logging::TLogThread writer(logging::TRunSettings{0, bytes, format, 0}, platform::DefaultEnv());
    writer.hDepthWnd = window.Handle();
    // Set before OpenFN, which reports the file to the record; null runs the writer without one.
    writer.Record = record ? &*record : nullptr;
    writer.OpenFN("record cost");
    writer.Start();
    const Clock::time_point start = Clock::now();
    // Whole words per buffer over the rate: 65536 bytes at 1e6 words/s give 16384 words, so 16.384
    // ms. The first buffer goes at once.
    const std::chrono::duration<double> period(bytes / 4 / wordsPerSecond);
    for (std::size_t i = 0; i < filled.size(); ++i) {
      // Late ones at once, as a board's overdue buffers come.
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * i));
      // Ownership moves to the writer, leaving an empty slot in `filled`.
      writer.PutItem(std::move(filled[i]));
    }
  }  // drains the queue, syncs and closes the file
  if (record) record->End(true, nullptr);
}

}  // namespace bench
