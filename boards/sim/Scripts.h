#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "sim/SimControl.h"

namespace sim {

// Scripted answers that tests set up in advance, consumed as the program
// makes the calls they apply to.
class Scripts {
 public:
  void Clear() { *this = Scripts{}; }

  std::uint32_t deviceHandleStatus = 0;
  std::optional<std::uint32_t> sizeReadback;

  void SetDmaCommandStatuses(std::uint8_t command, std::vector<std::uint32_t> statuses);
  // The next status scripted for `command`, or 0.
  std::uint32_t TakeDmaCommandStatus(std::uint8_t command);

  void SetQueueStatus(std::uint64_t ordinal, std::uint32_t status);
  // The status scripted for the request with this ordinal, or 0.
  std::uint32_t TakeQueueStatus(std::uint64_t ordinal);

  void SetCompletion(std::uint64_t ordinal, Completion completion) { completions_[ordinal] = completion; }
  std::optional<Completion> FindCompletion(std::uint64_t ordinal) const;
  void EraseCompletion(std::uint64_t ordinal) { completions_.erase(ordinal); }

 private:
  std::map<std::uint8_t, std::deque<std::uint32_t>> dmaCommandStatuses_;
  std::map<std::uint64_t, std::uint32_t> queueStatuses_;
  std::map<std::uint64_t, Completion> completions_;
};

}  // namespace sim
