// The board library's C interface, worked on the simulator's state. No
// exception may cross into the C caller: one becomes a status.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/BoardRegisters.h"
#include "acquisition/Tarnix.h"
#include "platform/StatusCodes.h"
#include "sim/Simulator.h"

namespace {

using sim::Simulator;

constexpr std::uint32_t kStatusInternal = 1359;
constexpr std::uint32_t kStatusNoBoard = 2;
constexpr std::uint32_t kStatusInvalidParameter = 87;
constexpr std::uintptr_t kDeviceHandleBase = 0x7100;

// Runs the body of an exported call and turns an exception into a status. The lock is a local of
// the body, so unwinding releases the mutex before the status is returned. Exports whose result is
// not a status, such as PIO_In32, catch for themselves.
template <class Call>
std::uint32_t Status(Call call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return platform::kStatusOutOfMemory;
  } catch (...) {
    return kStatusInternal;
  }
}

// Matches the %lld of the record's formats on platforms where std::int64_t is not long long.
long long Arg(std::int64_t board) { return static_cast<long long>(board); }

}  // namespace

extern "C" {

int32_t TARNIX_CALL BRD_GetHighestBoardIndex(void) {
  try {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    // The cast to a signed type comes before the subtraction, so an empty list gives -1 instead of
    // wrapping round.
    const auto highest = static_cast<std::int32_t>(sim.boards_.size()) - 1;
    sim.record_.Add("BRD_GetHighestBoardIndex() -> %d", highest);
    return highest;
  } catch (...) {
    return -1;  // as if there were no boards
  }
}

// The length written is that of the whole name, even when fewer bytes were copied: a name of 12
// characters with size 4 copies 4 bytes and reports 12. A caller can tell from this that its
// buffer was too small.
uint32_t TARNIX_CALL BRD_GetNameA(int64_t board, uint32_t size, char* name, uint32_t* length) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    std::uint32_t status = kStatusNoBoard;
    if (const auto found = sim.Find(board)) {
      const std::string& text = found->info.Name;
      // A preset name status goes first, so it is returned even if the pointers are null.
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
    sim.record_.Add("BRD_GetNameA(%lld, %u) -> %u", Arg(board), size, status);
    return status;
  });
}

uint32_t TARNIX_CALL BRD_GetDeviceID(int64_t board, uint32_t* deviceId) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    std::uint32_t status = kStatusNoBoard;
    if (const auto found = sim.Find(board)) {
      // Replaced by 0 once the pointer proves usable; the null case needs no branch of its own.
      status = kStatusInvalidParameter;
      if (deviceId != nullptr) {
        *deviceId = found->info.DeviceId;
        status = 0;
      }
    }
    sim.record_.Add("BRD_GetDeviceID(%lld) -> %u", Arg(board), status);
    return status;
  });
}

uint32_t TARNIX_CALL BRD_Reset(int64_t board) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    platform::MutexLock lock(sim.mutex_);
    const auto found = sim.Find(board);
    const std::uint32_t status = found ? 0 : kStatusNoBoard;
    // The status depends only on whether the board exists, so the call can be recorded before the
    // reset is carried out.
    sim.record_.Add("BRD_Reset(%lld) -> %u", Arg(board), status);
    if (found) {
      found->ClearState();
      // The flow is worked out from the cleared state before the old requests are aborted; the
      // abort comes last because ClearState does not touch the queue.
      sim.UpdateFlow(*found);
      sim.AbortPending(found);
    }
    return status;
  });
}

uint32_t TARNIX_CALL ADC_SetRange1(int64_t board, uint32_t unit, int32_t channels, uint32_t range) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    const auto found = sim.Find(board);
    // Only stored: unlike a new rate, a new range neither restarts the time base nor calls
    // UpdateFlow.
    if (found) found->range = range;
    const std::uint32_t status = found ? 0 : kStatusNoBoard;
    sim.record_.Add("ADC_SetRange1(%lld, %u, %d, %u) -> %u", Arg(board), unit, channels, range, status);
    return status;
  });
}

uint32_t TARNIX_CALL ADC_SetRate(int64_t board, uint32_t unit, double rateHz) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    const auto found = sim.Find(board);
    // A new rate starts a new time base; the same rate keeps the old one.
    if (found && !(found->rate == rateHz)) {
      found->rate = rateHz;
      // Without this, UpdateFlow would find a running board still marked as flowing, although its
      // time base belongs to the old rate.
      found->flowing = false;
      sim.UpdateFlow(*found);
    }
    const std::uint32_t status = found ? 0 : kStatusNoBoard;
    // FormatRate builds a string, which would be wasted while the record is switched off.
    if (sim.record_.Enabled()) {
      sim.record_.Add("ADC_SetRate(%lld, %u, %s) -> %u", Arg(board), unit, sim::FormatRate(rateHz).c_str(), status);
    }
    return status;
  });
}

uint32_t TARNIX_CALL PIO_Out32(int64_t board, uint32_t offset, uint32_t value) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    const auto found = sim.Find(board);
    if (found) {
      // Any offset is accepted and creates its register on the first write. UpdateFlow follows
      // each write, whichever register it was, so the flow is never left at odds with the
      // registers.
      found->registers[offset] = value;
      sim.UpdateFlow(*found);
    }
    const std::uint32_t status = found ? 0 : kStatusNoBoard;
    sim.record_.Add("PIO_Out32(%lld, 0x%X, 0x%X) -> %u", Arg(board), offset, value, status);
    return status;
  });
}

uint32_t TARNIX_CALL PIO_In32(int64_t board, uint32_t offset) {
  try {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    std::uint32_t value = 0;
    if (const auto found = sim.Find(board)) {
      // A scripted size hides the stored one for this register alone; other offsets read back the
      // last value written, or 0 if there was none.
      value = offset == acquisition::REG_DMA_SIZE && sim.scripts_.sizeReadback ? *sim.scripts_.sizeReadback
                                                                                : found->Register(offset);
    }
    sim.record_.Add("PIO_In32(%lld, 0x%X) -> 0x%X", Arg(board), offset, value);
    return value;
  } catch (...) {
    // The result has no room for a status, so a failure reads like a register never written.
    return 0;
  }
}

uint32_t TARNIX_CALL PIO_PollForIRQ(int64_t board, uint32_t flags) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    // Answers at once without waiting; the flags are recorded but do not affect the result.
    const std::uint32_t status = sim.Find(board) ? 0 : kStatusNoBoard;
    sim.record_.Add("PIO_PollForIRQ(%lld, 0x%X) -> %u", Arg(board), flags, status);
    return status;
  });
}

uint32_t TARNIX_CALL PIO_GetDeviceHandle(int64_t board, TarnixDeviceHandle* device) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    std::uint32_t status = kStatusNoBoard;
    if (sim.Find(board)) {
      // The order decides which status is seen: an unknown board first, then the scripted failure,
      // then a null pointer. The handle is written only when none of them applies.
      if (sim.scripts_.deviceHandleStatus != 0) {
        status = sim.scripts_.deviceHandleStatus;
      } else if (device == nullptr) {
        status = kStatusInvalidParameter;
      } else {
        *device = kDeviceHandleBase + static_cast<std::uintptr_t>(board);
        status = 0;
      }
    }
    sim.record_.Add("PIO_GetDeviceHandle(%lld) -> %u", Arg(board), status);
    return status;
  });
}

uint32_t TARNIX_CALL PIO_DMAPiongControl(int64_t board, uint8_t* command, uint32_t count, uint32_t* replyLength) {
  return Status([&] {
    using namespace acquisition;
    Simulator& sim = Simulator::Instance();
    platform::MutexLock lock(sim.mutex_);
    const auto found = sim.Find(board);
    const std::uint8_t* bytes = command;
    // Keeps the loop and the checks below off a null command: it is recorded with no bytes and
    // answered with kStatusInvalidParameter.
    const std::uint32_t listed = bytes != nullptr ? count : 0;
    std::uint32_t status = kStatusNoBoard;
    if (found) {
      // The length is tested first, so bytes[0] is read only if it exists. Two commands in one
      // call are refused as a whole, and the script is not asked.
      const bool known = listed == 1 && (bytes[0] == DMA_CMD_STOP || bytes[0] == DMA_CMD_START);
      // A scripted failure is as if the command never arrived.
      status = known ? sim.scripts_.TakeDmaCommandStatus(bytes[0]) : kStatusInvalidParameter;
    }
    if (sim.record_.Enabled()) {
      std::string list;
      for (std::uint32_t i = 0; i < listed; ++i) {
        // The longest piece, such as ", 0xFF", takes 6 characters and a terminator, so 8 bytes are
        // enough.
        char byte[8];
        std::snprintf(byte, sizeof byte, ", 0x%X", unsigned{bytes[i]});
        list += byte;
      }
      sim.record_.Add("PIO_DMAPiongControl(%lld%s) -> %u", Arg(board), list.c_str(), status);
    }
    // A refused or scripted command leaves the board, its queue and replyLength untouched.
    if (status != 0) return status;
    if (replyLength != nullptr) *replyLength = count;
    if (bytes[0] == DMA_CMD_START) {
      found->dmaStarted = true;
      sim.UpdateFlow(*found);
    } else {
      // Cleared before UpdateFlow, so that the flow is worked out as stopped; only then are the
      // waiting requests aborted.
      found->dmaStarted = false;
      sim.UpdateFlow(*found);
      sim.AbortPending(found);
    }
    // Unsigned, because a lambda with a deduced return type needs the same type in each return,
    // and the early one returns std::uint32_t.
    return 0u;
  });
}

uint32_t TARNIX_CALL PIO_DMAPiongIn(int64_t board, void* buffer, uint32_t count, TOverlapped* overlapped) {
  return Status([&] {
    Simulator& sim = Simulator::Instance();
    const platform::MutexLock lock(sim.mutex_);
    std::uint32_t status = kStatusNoBoard;
    if (const auto found = sim.Find(board)) {
      // Numbers the board's requests from 1 since its reset, refused ones included, so scripts can
      // name a request by its position. The sequence number below is taken only by requests that
      // are queued, and runs over all boards.
      const std::uint64_t ordinal = ++found->ordinal;
      if (overlapped == nullptr || (buffer == nullptr && count > 0)) {
        status = kStatusInvalidParameter;
      } else if ((status = sim.scripts_.TakeQueueStatus(ordinal)) == 0) {
        found->pending.push_back(sim::Request{sim.nextSequence_++, ordinal, buffer, count, overlapped,
                                              platform::BeginRequest(overlapped), std::nullopt});
        ++sim.outstanding_;
        sim.work_.Signal();
        sim.changed_.SignalAll();
        // The normal answer for a queued request: a script status of 0 means accepted, and the
        // caller is told that the transfer is still to come.
        status = platform::kStatusPending;
      }
    }
    sim.record_.Add("PIO_DMAPiongIn(%lld, %u) -> %u", Arg(board), count, status);
    return status;
  });
}

}  // extern "C"
