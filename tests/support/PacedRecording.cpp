/*
 * Drives the real log writer one buffer at a time and works out separately, with the same
 * formatter, what the file should hold. RecordPaced waits after each buffer until Synced reaches
 * that buffer's end from ExpectedRun, which ties sync numbers to buffers for SyncOfBuffer.
 */
#include "support/PacedRecording.h"

#include <chrono>
#include <memory>

#include "logging/FormatBuffer.h"
#include "logging/FormatState.h"
#include "format/LogFormat.h"
#include "logging/LogThread.h"
#include "platform/Buffer.h"

namespace testing_support::paced_recording {

using Files = std::vector<FaultEnv::FileRecord>;

logging::SampleBuffer ScanBuffer(std::uint32_t index) {
  logging::SampleBuffer buffer{platform::BufferPtr(platform::AllocBuffer(kBufferBytes)), kBufferBytes};
  auto* words = static_cast<std::uint32_t*>(buffer.Data.get());
  for (std::uint32_t w = 0; w < kBufferBytes / 4; ++w) {
    // Counts on across buffers of 1024 words: word 0 of buffer 1 is i = 1024, giving 0x00019400.
    const std::uint32_t i = index * (kBufferBytes / 4) + w;
    words[w] = ((i % 8) << 20) | (1u << 16) | ((i * 37u) & 0xFFFF);
  }
  return buffer;
}

WholeRun ExpectedRun(std::uint8_t format, std::uint32_t buffers) {
  WholeRun run{std::string(format::HeaderLine(format)), {}};
  // One state serves all buffers, so whatever the formatter carries from block to block carries on
  // here too.
  logging::FormatState state;
  for (std::uint32_t b = 0; b < buffers; ++b) {
    const logging::SampleBuffer buffer = ScanBuffer(b);
    const auto block = logging::FormatBuffer(state, format, buffer.View());
    run.Bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
    run.BlockEnds.push_back(run.Bytes.size());
  }
  return run;
}

unsigned SyncOfBuffer(std::uint8_t format, std::uint32_t index) {
  // Buffer 0 has sync 1 without a header line, and sync 2 with one.
  return index + (format::HeaderLine(format).empty() ? 1 : 2);
}

bool RecordPaced(FaultEnv& env, std::uint8_t format, std::uint32_t buffers,
                 platform::WindowHandle window, std::string& failure) {
  const WholeRun run = ExpectedRun(format, buffers);
  auto writer = std::make_unique<logging::TLogThread>(logging::TRunSettings{0, kBufferBytes, format, 0}, env,
                                                      logging::TDiskTimings{.SyncInterval = std::chrono::milliseconds(0)});
  writer->hDepthWnd = window;
  writer->OpenFN("100 Hz @ 1");
  writer->Start();
  const std::uint64_t header = format::HeaderLine(format).size();
  // Without a header line this waits only for the file's record to appear, as Synced starts at 0.
  if (!env.WaitUntil([&](const Files& f) { return f.size() == 1 && f[0].Synced == header; })) {
    failure = "the header was never synced";
    return false;
  }
  for (std::uint32_t b = 0; b < buffers; ++b) {
    writer->PutItem(ScanBuffer(b));
    const std::uint64_t end = run.BlockEnds[b];
    // Also true once the power is cut, so the remaining buffers are still handed over and the run
    // ends as a success.
    if (!env.WaitUntil([&](const Files& f) { return f[0].Synced == end; })) {
      failure = "buffer " + std::to_string(b) + " was never synced";
      return false;
    }
  }
  return true;
}

}  // namespace testing_support::paced_recording
