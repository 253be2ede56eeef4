#pragma once

#include <cstdint>
#include <memory>

#include "platform/AsyncIo.h"
#include "platform/Buffer.h"
#include "platform/Overlapped.h"

namespace acquisition {

// One DMA request: a sample buffer and the record its completion comes
// back through. The buffer belongs to the board library while the request
// is outstanding; a record is only released once its request has completed
// or was never queued.
struct TDMARequest {
  platform::BufferPtr Buffer;
  platform::CompletionEvent Event;  // auto reset, unsignalled
  TOverlapped Overlapped{};

  // Clears the record for the next request, keeping its event.
  void Rearm();
};

using DMARequestPtr = std::unique_ptr<TDMARequest>;

// A record with a fresh zero-filled buffer of `bytes`; null when either
// cannot be had.
DMARequestPtr NewDMARequest(std::uint32_t bytes);

}  // namespace acquisition
