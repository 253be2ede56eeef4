/*
 * Answers the board library's calls from the simulator's in-memory boards. Each method locks the
 * one mutex, works out its answer, applies any change and records the call with its result, so the
 * record follows the order in which calls got the lock. Reset, a new rate, a register write and a
 * DMA command run UpdateFlow after their change, and reset and stop then abort the queued
 * requests. QueueRequest only adds to the queue and signals; the request is completed later, apart
 * from the call.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "acquisition/BoardRegisters.h"
#include "platform/StatusCodes.h"
#include "sim/Simulator.h"

namespace sim {
namespace {

constexpr std::uint32_t kStatusNoBoard = 2;
constexpr std::uint32_t kStatusInvalidParameter = 87;
// Added to the board number, so board 0 gets 0x7100 and board 1 gets 0x7101.
constexpr std::uintptr_t kDeviceHandleBase = 0x7100;

// The %lld in the record's formats needs a long long, while std::int64_t is a plain long on some
// platforms.
long long Arg(std::int64_t board) { return static_cast<long long>(board); }

}  // namespace

std::int32_t Simulator::HighestBoardIndex() {
  const platform::MutexLock lock(mutex_);
  // An index, not a count: three boards give 2, and no boards give -1.
  const auto highest = static_cast<std::int32_t>(boards_.size()) - 1;
  record_.Add("BRD_GetHighestBoardIndex() -> %d", highest);
  return highest;
}

std::uint32_t Simulator::GetName(std::int64_t board, std::uint32_t size, char* name, std::uint32_t* length) {
  const platform::MutexLock lock(mutex_);
  std::uint32_t status = kStatusNoBoard;
  if (const auto found = Find(board)) {
    const std::string& text = found->info.Name;
    // A status preset for the board's name comes before the argument checks, and then neither name
    // nor length is written.
    if (found->info.NameStatus != 0) {
      status = found->info.NameStatus;
    } else if (length == nullptr || (name == nullptr && size > 0)) {
      status = kStatusInvalidParameter;
    } else {
      // Like the board: at most `size` bytes, no terminator added.
      std::memcpy(name, text.data(), std::min<std::size_t>(size, text.size()));
      *length = static_cast<std::uint32_t>(text.size());
      status = 0;
    }
  }
  record_.Add("BRD_GetNameA(%lld, %u) -> %u", Arg(board), size, status);
  return status;
}

std::uint32_t Simulator::GetDeviceId(std::int64_t board, std::uint32_t* deviceId) {
  const platform::MutexLock lock(mutex_);
  std::uint32_t status = kStatusNoBoard;
  if (const auto found = Find(board)) {
    // Stands only when deviceId is null; an unknown board keeps kStatusNoBoard.
    status = kStatusInvalidParameter;
    if (deviceId != nullptr) {
      *deviceId = found->info.DeviceId;
      status = 0;
    }
  }
  record_.Add("BRD_GetDeviceID(%lld) -> %u", Arg(board), status);
  return status;
}

std::uint32_t Simulator::ResetBoard(std::int64_t board) {
  platform::MutexLock lock(mutex_);
  const auto found = Find(board);
  const std::uint32_t status = found ? 0 : kStatusNoBoard;
  record_.Add("BRD_Reset(%lld) -> %u", Arg(board), status);
  if (found) {
    // ClearState leaves the queue alone, so requests made before the reset are still there for
    // AbortPending. It also sets the ordinal back, so the next request is number 1 again.
    found->ClearState();
    UpdateFlow(*found);
    AbortPending(found);
  }
  return status;
}

std::uint32_t Simulator::SetRange(std::int64_t board, std::uint32_t unit, std::int32_t channels,
                                  std::uint32_t range) {
  const platform::MutexLock lock(mutex_);
  const auto found = Find(board);
  // The unit and channels are only recorded; the board holds a single range.
  if (found) found->range = range;
  const std::uint32_t status = found ? 0 : kStatusNoBoard;
  record_.Add("ADC_SetRange1(%lld, %u, %d, %u) -> %u", Arg(board), unit, channels, range, status);
  return status;
}

std::uint32_t Simulator::SetRate(std::int64_t board, std::uint32_t unit, double rate) {
  const platform::MutexLock lock(mutex_);
  const auto found = Find(board);
  // A new rate starts a new time base; the same rate keeps the old one.
  if (found && !(found->rate == rate)) {
    found->rate = rate;
    // Marks the flow as stopped before UpdateFlow works it out again, so that data at the new rate
    // counts as a fresh start.
    found->flowing = false;
    UpdateFlow(*found);
  }
  const std::uint32_t status = found ? 0 : kStatusNoBoard;
  // Add ignores a call while disabled, but its arguments are built first; this test spares the
  // formatting.
  if (record_.Enabled()) {
    record_.Add("ADC_SetRate(%lld, %u, %s) -> %u", Arg(board), unit, FormatRate(rate).c_str(), status);
  }
  return status;
}

std::uint32_t Simulator::Out32(std::int64_t board, std::uint32_t offset, std::uint32_t value) {
  const platform::MutexLock lock(mutex_);
  const auto found = Find(board);
  if (found) {
    found->registers[offset] = value;
    UpdateFlow(*found);
  }
  const std::uint32_t status = found ? 0 : kStatusNoBoard;
  record_.Add("PIO_Out32(%lld, 0x%X, 0x%X) -> %u", Arg(board), offset, value, status);
  return status;
}

std::uint32_t Simulator::In32(std::int64_t board, std::uint32_t offset) {
  const platform::MutexLock lock(mutex_);
  std::uint32_t value = 0;
  if (const auto found = Find(board)) {
    // The script replaces only what is read back; the register keeps what was written. An unknown
    // board and a register never written both read as 0.
    value = offset == acquisition::REG_DMA_SIZE && scripts_.sizeReadback ? *scripts_.sizeReadback
                                                                          : found->Register(offset);
  }
  record_.Add("PIO_In32(%lld, 0x%X) -> 0x%X", Arg(board), offset, value);
  return value;
}

std::uint32_t Simulator::PollForIrq(std::int64_t board, std::uint32_t flags) {
  const platform::MutexLock lock(mutex_);
  const std::uint32_t status = Find(board) ? 0 : kStatusNoBoard;
  record_.Add("PIO_PollForIRQ(%lld, 0x%X) -> %u", Arg(board), flags, status);
  return status;
}

std::uint32_t Simulator::GetDeviceHandle(std::int64_t board, std::uintptr_t* device) {
  const platform::MutexLock lock(mutex_);
  std::uint32_t status = kStatusNoBoard;
  if (Find(board)) {
    if (scripts_.deviceHandleStatus != 0) {
      status = scripts_.deviceHandleStatus;
    } else if (device == nullptr) {
      status = kStatusInvalidParameter;
    } else {
      *device = kDeviceHandleBase + static_cast<std::uintptr_t>(board);
      status = 0;
    }
  }
  record_.Add("PIO_GetDeviceHandle(%lld) -> %u", Arg(board), status);
  return status;
}

std::uint32_t Simulator::DmaControl(std::int64_t board, const std::uint8_t* command, std::uint32_t count,
                                    std::uint32_t* replyLength) {
  using namespace acquisition;
  platform::MutexLock lock(mutex_);
  const auto found = Find(board);
  const std::uint8_t* bytes = command;
  // A null command counts as an empty list, whatever count says, so no byte of it is read.
  const std::uint32_t listed = bytes != nullptr ? count : 0;
  std::uint32_t status = kStatusNoBoard;
  if (found) {
    const bool known = listed == 1 && (bytes[0] == DMA_CMD_STOP || bytes[0] == DMA_CMD_START);
    // A scripted failure is as if the command never arrived.
    status = known ? scripts_.TakeDmaCommandStatus(bytes[0]) : kStatusInvalidParameter;
  }
  if (record_.Enabled()) {
    std::string list;
    for (std::uint32_t i = 0; i < listed; ++i) {
      char byte[8];
      std::snprintf(byte, sizeof byte, ", 0x%X", unsigned{bytes[i]});
      list += byte;
    }
    record_.Add("PIO_DMAPiongControl(%lld%s) -> %u", Arg(board), list.c_str(), status);
  }
  // Past this point the status is 0, which only a single start or stop byte can give: bytes[0] is
  // readable, and the else branch below means stop.
  if (status != 0) return status;
  if (replyLength != nullptr) *replyLength = count;
  if (bytes[0] == DMA_CMD_START) {
    found->dmaStarted = true;
    UpdateFlow(*found);
  } else {
    found->dmaStarted = false;
    UpdateFlow(*found);
    AbortPending(found);
  }
  return 0;
}

std::uint32_t Simulator::QueueRequest(std::int64_t board, void* buffer, std::uint32_t count,
                                      TOverlapped* overlapped) {
  const platform::MutexLock lock(mutex_);
  std::uint32_t status = kStatusNoBoard;
  if (const auto found = Find(board)) {
    // Counted before the checks, so a rejected request uses up a number too: if the first is
    // refused, the next one asks for the scripted status of ordinal 2.
    const std::uint64_t ordinal = ++found->ordinal;
    if (overlapped == nullptr || (buffer == nullptr && count > 0)) {
      status = kStatusInvalidParameter;
    } else if ((status = scripts_.TakeQueueStatus(ordinal)) == 0) {
      found->pending.push_back(
          Request{nextSequence_++, ordinal, buffer, count, overlapped, platform::BeginRequest(overlapped), std::nullopt});
      // The queue and the count are both up to date before either signal, and the lock is still
      // held.
      ++outstanding_;
      work_.Signal();
      changed_.SignalAll();
      status = platform::kStatusPending;
    }
  }
  record_.Add("PIO_DMAPiongIn(%lld, %u) -> %u", Arg(board), count, status);
  return status;
}

}  // namespace sim
