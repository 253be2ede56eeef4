#include "acquisition/DMARequest.h"

#include <new>
#include <system_error>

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
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::system_error&) {  // no event to be had
    return nullptr;
  }
}

}  // namespace acquisition
