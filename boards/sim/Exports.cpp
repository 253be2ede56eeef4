// The board library's C interface, forwarded to the simulator. No exception
// may cross into the C caller: one becomes a status.
#include <new>

#include "acquisition/Tarnix.h"
#include "platform/StatusCodes.h"
#include "sim/Simulator.h"

namespace {

constexpr std::uint32_t kStatusInternal = 1359;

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

sim::Simulator& Sim() { return sim::Simulator::Instance(); }

}  // namespace

extern "C" {

int32_t TARNIX_CALL BRD_GetHighestBoardIndex(void) {
  try {
    return Sim().HighestBoardIndex();
  } catch (...) {
    return -1;  // as if there were no boards
  }
}

uint32_t TARNIX_CALL BRD_GetNameA(int64_t board, uint32_t size, char* name, uint32_t* length) {
  return Status([&] { return Sim().GetName(board, size, name, length); });
}

uint32_t TARNIX_CALL BRD_GetDeviceID(int64_t board, uint32_t* deviceId) {
  return Status([&] { return Sim().GetDeviceId(board, deviceId); });
}

uint32_t TARNIX_CALL BRD_Reset(int64_t board) {
  return Status([&] { return Sim().ResetBoard(board); });
}

uint32_t TARNIX_CALL ADC_SetRange1(int64_t board, uint32_t unit, int32_t channels, uint32_t range) {
  return Status([&] { return Sim().SetRange(board, unit, channels, range); });
}

uint32_t TARNIX_CALL ADC_SetRate(int64_t board, uint32_t unit, double rateHz) {
  return Status([&] { return Sim().SetRate(board, unit, rateHz); });
}

uint32_t TARNIX_CALL PIO_Out32(int64_t board, uint32_t offset, uint32_t value) {
  return Status([&] { return Sim().Out32(board, offset, value); });
}

uint32_t TARNIX_CALL PIO_In32(int64_t board, uint32_t offset) {
  try {
    return Sim().In32(board, offset);
  } catch (...) {
    return 0;
  }
}

uint32_t TARNIX_CALL PIO_PollForIRQ(int64_t board, uint32_t flags) {
  return Status([&] { return Sim().PollForIrq(board, flags); });
}

uint32_t TARNIX_CALL PIO_GetDeviceHandle(int64_t board, TarnixDeviceHandle* device) {
  return Status([&] { return Sim().GetDeviceHandle(board, device); });
}

uint32_t TARNIX_CALL PIO_DMAPiongControl(int64_t board, uint8_t* command, uint32_t count, uint32_t* replyLength) {
  return Status([&] { return Sim().DmaControl(board, command, count, replyLength); });
}

uint32_t TARNIX_CALL PIO_DMAPiongIn(int64_t board, void* buffer, uint32_t count, TOverlapped* overlapped) {
  return Status([&] { return Sim().QueueRequest(board, buffer, count, overlapped); });
}

}  // extern "C"
