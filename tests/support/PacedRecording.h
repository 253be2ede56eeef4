#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logging/SampleBuffer.h"
#include "platform/Window.h"
#include "support/FaultEnv.h"

namespace testing_support {

// Recordings made through the real log writer over a FaultEnv, for
// the tests of what a power cut leaves and of the readers that must take it.
namespace paced_recording {

inline constexpr std::uint32_t kBufferBytes = 4096;

// Buffer `index` of a run: 8-channel scans, gain 1, counts that change.
logging::SampleBuffer ScanBuffer(std::uint32_t index);

// The whole file a run of `buffers` buffers writes, and where each buffer's
// block ends in it.
struct WholeRun {
  std::string Bytes;
  std::vector<std::uint64_t> BlockEnds;
};
WholeRun ExpectedRun(std::uint8_t format, std::uint32_t buffers);

// Records `buffers` buffers in the current directory through the writer
// over `env`, handing each over once the one before is on the disk,
// so that every buffer has a sync of its own: the header's first (where
// there is one), then one per buffer. Ends the run (the writer destroyed)
// before it returns; the power may have been cut on the way. False, with a
// note in `failure`, when a sync never came.
bool RecordPaced(FaultEnv& env, std::uint8_t format, std::uint32_t buffers,
                 platform::WindowHandle window, std::string& failure);

// The sync that covers buffer `index` of a paced run.
unsigned SyncOfBuffer(std::uint8_t format, std::uint32_t index);

}  // namespace paced_recording
}  // namespace testing_support
