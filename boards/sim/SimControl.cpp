/*
 * Passes each control call on to the one Simulator and hands back its answer; only DefaultBoards
 * builds its result on the spot. No state is kept here, so whatever one call changes for the next
 * lives in that shared instance.
 */
#include "sim/SimControl.h"

#include <utility>

#include "sim/Simulator.h"

namespace sim {
namespace {

// Whoever calls first creates the simulator, and with it the worker thread, so no separate
// start-up step is needed.
Simulator& Sim() { return Simulator::Instance(); }

}  // namespace

std::vector<BoardInfo> DefaultBoards() {
  // A board's place in the list is the index other calls use: 0x1608 is board 0 and 0x1616 is
  // board 1.
  return {{"SimDAQ 1608 (simulated)", 0x1608, 0}, {"SimDAQ 1616 (simulated)", 0x1616, 0}};
}

void Reset() { Sim().Reset(); }
// The list arrives by value and is moved on, which avoids copying the names a second time.
void SetBoards(std::vector<BoardInfo> boards) { Sim().SetBoards(std::move(boards)); }
void SetPaced(bool paced) { Sim().SetPaced(paced); }
void HoldCompletions(bool hold) { Sim().HoldCompletions(hold); }
bool CompleteOldest(Completion completion) { return Sim().CompleteOldest(completion); }

void ScriptDeviceHandleStatus(std::uint32_t status) { Sim().ScriptDeviceHandleStatus(status); }
void ScriptDmaCommandStatus(std::uint8_t command, std::vector<std::uint32_t> statuses) {
  Sim().ScriptDmaCommandStatus(command, std::move(statuses));
}
void ScriptQueueStatus(std::uint64_t requestOrdinal, std::uint32_t status) {
  Sim().ScriptQueueStatus(requestOrdinal, status);
}
void ScriptCompletion(std::uint64_t requestOrdinal, Completion completion) {
  Sim().ScriptCompletion(requestOrdinal, completion);
}
void SetSizeReadback(std::optional<std::uint32_t> value) { Sim().SetSizeReadback(value); }

void InjectInvalidWord(std::uint64_t position, std::uint32_t word) { Sim().InjectInvalidWord(position, word); }
void InjectChannelSlip(std::uint64_t position) { Sim().InjectChannelSlip(position); }

std::vector<std::string> CallRecord() { return Sim().CallRecordEntries(); }
std::uint64_t CallRecordDropped() { return Sim().CallRecordDropped(); }
void ClearCallRecord() { Sim().ClearCallRecord(); }
void SetRecording(bool on) { Sim().SetRecording(on); }

std::uint64_t WordsDelivered() { return Sim().WordsDelivered(); }
std::uint64_t WordsSampled(std::int64_t board) { return Sim().WordsSampled(board); }
std::size_t OutstandingRequests() { return Sim().OutstandingRequests(); }
bool WaitForOutstanding(std::size_t count, std::chrono::milliseconds timeout) {
  return Sim().WaitForOutstanding(count, timeout);
}
bool DmaStarted(std::int64_t board) { return Sim().DmaStarted(board); }

}  // namespace sim
