#include "acquisition/DMARequest.h"

#include <exception>

namespace acquisition {

void TDMARequest::Rearm() {
  Overlapped = TOverlapped{};
  Event.AttachTo(&Overlapped);
}

DMARequestPtr NewDMARequest(std::uint32_t bytes) {
  try {
    auto request = std::make_unique<TDMARequest>();
    request->Buffer.reset(platform::AllocBuffer(bytes));
    if (!request->Buffer) return nullptr;
    request->Rearm();
    return request;
  } catch (const std::exception&) {  // no memory, or no event to be had (std::system_error)
    return nullptr;
  }
}

}  // namespace acquisition
