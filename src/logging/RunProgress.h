#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace logging {

// How far a run's words have come, counted from the start, as the run
// record's progress lines tell it.
struct TRunProgress {
  std::uint64_t WordsHanded = 0;   // handed to the writer
  std::uint64_t WordsWritten = 0;  // appended to the log file
  std::uint64_t WordsDurable = 0;  // covered by a sync that ended
  std::uint64_t Buffers = 0;       // handed to the writer
  // When the last buffer was handed over; none before the first.
  std::optional<std::chrono::steady_clock::time_point> LastBuffer;
  // The writer's longest queue since the previous look.
  std::size_t MaxBacklog = 0;
};

// Where the record's writer reads the progress: the log writer while it
// runs. Progress() is called from the record's own thread and must not
// block on the disk.
class TRunProgressSource {
 public:
  virtual TRunProgress Progress() = 0;

 protected:
  ~TRunProgressSource() = default;
};

}  // namespace logging
