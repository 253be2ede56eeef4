/*
 * Holds scripted statuses and completions in maps and answers 0 or nullopt where no script
 * applies. The Take methods use up what they return, while FindCompletion leaves its entry in
 * place until EraseCompletion removes it.
 */
#include "sim/Scripts.h"

namespace sim {

void Scripts::SetDmaCommandStatuses(std::uint8_t command, std::vector<std::uint32_t> statuses) {
  dmaCommandStatuses_[command] = std::deque<std::uint32_t>(statuses.begin(), statuses.end());
}

std::uint32_t Scripts::TakeDmaCommandStatus(std::uint8_t command) {
  const auto it = dmaCommandStatuses_.find(command);
  // A used-up queue stays in the map, so emptiness is checked too: front() on an empty deque is
  // undefined.
  if (it == dmaCommandStatuses_.end() || it->second.empty()) return 0;
  const std::uint32_t status = it->second.front();
  it->second.pop_front();
  return status;
}

void Scripts::SetQueueStatus(std::uint64_t ordinal, std::uint32_t status) {
  if (status == 0) {
    queueStatuses_.erase(ordinal);
  } else {
    queueStatuses_[ordinal] = status;
  }
}

std::uint32_t Scripts::TakeQueueStatus(std::uint64_t ordinal) {
  const auto it = queueStatuses_.find(ordinal);
  if (it == queueStatuses_.end()) return 0;
  const std::uint32_t status = it->second;
  queueStatuses_.erase(it);
  return status;
}

std::optional<Completion> Scripts::FindCompletion(std::uint64_t ordinal) const {
  const auto it = completions_.find(ordinal);
  if (it == completions_.end()) return std::nullopt;
  return it->second;
}

}  // namespace sim
