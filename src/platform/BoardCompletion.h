#pragma once

// The board library's side of asynchronous requests: what a library does
// with the record the program handed it (see Overlapped.h). Only board
// libraries include this; the program uses AsyncIo.h.

#include <cstdint>

#include "platform/Overlapped.h"

namespace platform {

// Completes the request: stores its result, status and byte count, marks it
// completed and signals its event, in the order Overlapped.h gives. The
// last touch of the record: the program may release it, its buffer and its
// event as soon as this has signalled. Exactly once per request.
void CompleteOverlapped(TOverlapped* overlapped, bool success, std::uint32_t status,
                        std::uint32_t bytesTransferred);

// True when the program has asked for the request to be cancelled; the
// library then completes it promptly with status 995.
bool IsCancelRequested(const TOverlapped* overlapped);

}  // namespace platform
